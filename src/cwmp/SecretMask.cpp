#include "cwmp/SecretMask.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "util/AsciiCase.h"

namespace halyard {

namespace {

constexpr std::string_view kMask = "********";

using Range = std::pair<std::size_t, std::size_t>;  // [begin, end)

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           EqualsIgnoreAsciiCase(text.substr(text.size() - suffix.size()), suffix);
}

// The endings that make a parameter's value secret, compared without regard
// to letter case. "Pin" counts only as a word of its own ("WPS.PIN",
// "DevicePin", "X_Pin"), not as the end of "Spin".
constexpr std::array<std::string_view, 8> kSecretNameEndings = {
    "Password", "Passphrase",    "PreSharedKey", "WEPKey",
    "Secret",   "EncryptionKey", "AdminPasswd",  "Pin",
};

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool EndsWithSecretWord(std::string_view name) {
    for (const std::string_view ending : kSecretNameEndings) {
        if (!EndsWithNoCase(name, ending)) continue;
        if (ending != "Pin") return true;
        const std::size_t at = name.size() - ending.size();
        if (name[at] == 'P' || at == 0 || !IsAsciiLetter(name[at - 1])) return true;
    }
    return false;
}

bool NamesSecret(std::string_view name) {
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || name.back() == '\r' ||
                             name.back() == '\n')) {
        name.remove_suffix(1);
    }
    // The last letter tells whether any ending can apply; most names end otherwise.
    if (name.empty()) return false;
    switch (FoldAsciiByte(static_cast<unsigned char>(name.back()))) {
        case 'd':
        case 'e':
        case 'y':
        case 't':
        case 'n':
            return EndsWithSecretWord(name);
        default:
            return false;
    }
}

// The character a decimal or hexadecimal reference names, or -1 when the
// digits do not make one. Reads every digit, so a long run costs one pass.
long ReferenceCode(std::string_view digits, int base) {
    long code = 0;
    for (const char c : digits) {
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : base == 10           ? -1
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0) return -1;
        if (code <= 0x10FFFF) code = code * base + digit;
    }
    return digits.empty() || code > 0x10FFFF ? -1 : code;
}

// The character `name` (the text between "&" and ";") stands for, or -1.
long ReferencedCharacter(std::string_view name) {
    if (name.starts_with("#x") || name.starts_with("#X")) return ReferenceCode(name.substr(2), 16);
    if (name.starts_with("#")) return ReferenceCode(name.substr(1), 10);
    static constexpr std::array<std::pair<std::string_view, char>, 5> kEntities = {
        {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}}};
    for (const auto& [entity, c] : kEntities) {
        if (name == entity) return c;
    }
    return -1;
}

// Appends what the reference at `pos` (an "&") stands for and returns where
// the text goes on; a "&" that starts no reference stands for itself. Only
// the ASCII letters of a name decide whether it is secret: any other
// character is added as one byte that matches none.
std::size_t AppendReference(std::string_view xml, std::size_t pos, std::string& out) {
    // A reference's name holds none of the bytes that stop this search.
    const std::size_t end = xml.find_first_of(";&< \t\r\n", pos + 1);
    const long code = end != std::string_view::npos && xml[end] == ';'
                          ? ReferencedCharacter(xml.substr(pos + 1, end - pos - 1))
                          : -1;
    if (code < 0) {
        out += '&';
        return pos + 1;
    }
    out += code < 0x80 ? static_cast<char>(code) : '\x80';
    return end + 1;
}

// The bytes that end a tag's name, as a table: names are read byte by byte
// through every tag of a reply.
constexpr std::array<bool, 256> kNameEnds = [] {
    std::array<bool, 256> ends{};
    for (const unsigned char c : {' ', '\t', '\r', '\n', '/', '>'}) ends[c] = true;
    return ends;
}();

bool IsNameEnd(char c) { return kNameEnds[static_cast<unsigned char>(c)]; }

// Whether a local name can be one the masking acts on (ParameterValueStruct,
// Password, Name, Value): most tags are settled by their first letter.
bool MayMatter(std::string_view name) {
    if (name.empty()) return false;
    const unsigned char first = FoldAsciiByte(static_cast<unsigned char>(name.front()));
    return first == 'p' || first == 'n' || first == 'v' || first == 'u';
}

// The password of a URL's user information, as a range of `url` moved by
// `offset`; none when the URL has none, or an empty one. Everything between
// the first ":" after the scheme and the last "@" counts, so a password with
// an unencoded "/" or "@" stays hidden too.
std::optional<Range> UrlPassword(std::string_view url, std::size_t offset) {
    const auto scheme = url.find("://");
    const std::size_t begin = scheme == std::string_view::npos ? 0 : scheme + 3;
    const auto at = url.rfind('@');
    if (at == std::string_view::npos || at < begin) return std::nullopt;
    const auto colon = url.find(':', begin);
    if (colon == std::string_view::npos || colon + 1 >= at) return std::nullopt;
    return Range{offset + colon + 1, offset + at};
}

class Scanner {
  public:
    static constexpr std::size_t npos = std::string_view::npos;

    // wholeStructs: structs written as replies write them are taken in one
    // go (off only to check that shortcut against the steps it saves).
    Scanner(std::string_view xml, bool wholeStructs) : xml_(xml), wholeStructs_(wholeStructs) {}

    std::vector<Range> secretRanges() {
        std::size_t pos = 0;
        // Most tags follow the last one at once: no search needed.
        while (pos < xml_.size() && (xml_[pos] == '<' || (pos = xml_.find('<', pos)) != npos)) {
            pos = step(pos);
        }
        addUrlPasswords();
        std::sort(ranges_.begin(), ranges_.end());
        return std::move(ranges_);
    }

  private:
    // A URL's password wherever a URL stands: in any value, a name, an
    // attribute, a fault string. The address runs from its "://" to the
    // first blank, quote or markup; its password to the last "@" in it
    // (written as such or as a reference), so one holding "/" or "@" stays
    // hidden too.
    void addUrlPasswords() {
        constexpr std::string_view kSchemeEnd = "://";
        for (std::size_t at = xml_.find(kSchemeEnd); at != npos;
             at = xml_.find(kSchemeEnd, at + kSchemeEnd.size())) {
            const std::size_t begin = at + kSchemeEnd.size();
            std::size_t end = xml_.find_first_of(" \t\r\n<>\"'", begin);
            if (end == npos) end = xml_.size();
            const std::string_view address = xml_.substr(begin, end - begin);
            const std::size_t userEnd = LastAt(address);
            if (userEnd == npos) continue;
            const std::size_t colon = address.find(':');
            if (colon == npos || colon + 1 >= userEnd) continue;
            ranges_.push_back({begin + colon + 1, begin + userEnd});
        }
    }

    // Where the last "@" of `address` begins: the byte or a reference to it.
    static std::size_t LastAt(std::string_view address) {
        std::size_t last = address.rfind('@');
        for (const std::string_view reference : {"&#64;", "&#x40;", "&#X40;"}) {
            const std::size_t found = address.rfind(reference);
            if (found != npos && (last == npos || found > last)) last = found;
        }
        return last;
    }

    // Handles the markup that starts at `pos`; returns where to go on.
    std::size_t step(std::size_t pos) {
        const std::string_view rest = xml_.substr(pos);
        const char second = rest.size() > 1 ? rest[1] : '\0';
        if (second == 'P' && wholeStructs_) {
            if (const std::size_t next = wholeStruct(pos); next != npos) return next;
        }
        if (second == '!' || second == '?') {
            // Markup a malformed body never ends must not hide the tags after
            // it: those are scanned on from its first '>', as before.
            const std::size_t end = skipMarkup(pos, rest);
            return end < xml_.size() ? end : skipPast(pos + 1, ">");
        }
        const bool endTag = second == '/';
        std::size_t localBegin = pos + (endTag ? 2 : 1);
        const auto [common, commonEnd] = commonName(localBegin);
        if (common != Common::None) return stepCommon(common, endTag, commonEnd);
        std::size_t nameEnd = commonEnd;
        // The local name starts after the name's last ':'.
        if (nameEnd == std::string_view::npos) {
            for (nameEnd = localBegin; nameEnd < xml_.size() && !IsNameEnd(xml_[nameEnd]);
                 ++nameEnd) {
                if (xml_[nameEnd] == ':') localBegin = nameEnd + 1;
            }
        }
        // Most tags have no attributes: their name ends at the '>'.
        const std::size_t close =
            nameEnd < xml_.size() && xml_[nameEnd] == '>' ? nameEnd : xml_.find('>', nameEnd);
        if (close == std::string_view::npos) return xml_.size();
        const std::string_view name = xml_.substr(localBegin, nameEnd - localBegin);
        if (!MayMatter(name)) return close + 1;
        if (endTag) {
            if (EqualsIgnoreAsciiCase(name, "ParameterValueStruct")) resetStruct();
        } else if (xml_[close - 1] != '/') {
            startElement(name, close + 1);
        } else if (EqualsIgnoreAsciiCase(name, "ParameterValueStruct")) {
            resetStruct();
        }
        return close + 1;
    }

    // A ParameterValueStruct or ParameterInfoStruct as replies write it: no
    // space between its tags, a Name without markup or references, a Value
    // or Writable without markup. Taken in one go, with exactly the effect
    // its tags would have one by one; returns where the scan goes on, or npos
    // for any other text, which is then read tag by tag.
    std::size_t wholeStruct(std::size_t pos) {
        constexpr std::string_view kValueStruct = "<ParameterValueStruct><Name>";
        constexpr std::string_view kInfoStruct = "<ParameterInfoStruct><Name>";
        const std::string_view rest = xml_.substr(pos);
        if (rest.starts_with(kValueStruct)) return wholeValueStruct(pos + kValueStruct.size());
        if (rest.starts_with(kInfoStruct)) return wholeInfoStruct(pos + kInfoStruct.size());
        return npos;
    }

    // The plain text of a Name from `begin` to its end tag, and where that
    // tag ends; npos when it holds markup or a reference.
    std::pair<std::string_view, std::size_t> plainName(std::size_t begin) const {
        constexpr std::string_view kEnd = "</Name>";
        const std::size_t end = xml_.find('<', begin);
        if (end == npos || !xml_.substr(end).starts_with(kEnd) ||
            std::memchr(xml_.data() + begin, '&', end - begin)) {
            return {{}, npos};
        }
        return {xml_.substr(begin, end - begin), end + kEnd.size()};
    }

    // `nameBegin` is just past "<ParameterValueStruct><Name>".
    std::size_t wholeValueStruct(std::size_t nameBegin) {
        constexpr std::string_view kValue = "<Value", kEnd = "</Value></ParameterValueStruct>";
        const auto [name, nameEnd] = plainName(nameBegin);
        if (nameEnd == npos || !xml_.substr(nameEnd).starts_with(kValue)) return npos;
        const std::size_t tagNameEnd = nameEnd + kValue.size();
        if (tagNameEnd >= xml_.size() || !IsNameEnd(xml_[tagNameEnd])) return npos;
        const std::size_t close = xml_.find('>', tagNameEnd);
        if (close == npos || xml_[close - 1] == '/') return npos;
        const std::size_t valueBegin = close + 1;
        // A text found before that this one starts in would end it instead.
        if (textEnd_ != npos && textEnd_ >= valueBegin && textBegin_ <= valueBegin) return npos;
        const std::size_t valueEnd = xml_.find('<', valueBegin);
        if (valueEnd == npos || !xml_.substr(valueEnd).starts_with(kEnd)) return npos;
        // The struct's start tag resets, its Name decides, its Value is kept
        // or hidden, and its end tag resets again.
        if (NamesSecret(name)) ranges_.push_back({valueBegin, valueEnd});
        textBegin_ = valueBegin;
        textEnd_ = valueEnd;
        resetStruct();
        return valueEnd + kEnd.size();
    }

    // `nameBegin` is just past "<ParameterInfoStruct><Name>".
    std::size_t wholeInfoStruct(std::size_t nameBegin) {
        constexpr std::string_view kWritable = "<Writable>",
                                   kEnd = "</Writable></ParameterInfoStruct>";
        const auto [name, nameEnd] = plainName(nameBegin);
        if (nameEnd == npos || !xml_.substr(nameEnd).starts_with(kWritable)) return npos;
        const std::size_t writableEnd = xml_.find('<', nameEnd + kWritable.size());
        if (writableEnd == npos || !xml_.substr(writableEnd).starts_with(kEnd)) return npos;
        // Only the Name acts: neither struct tag of this kind resets.
        secretName_ = NamesSecret(name);
        if (secretName_ && value_) ranges_.push_back(*value_);
        value_.reset();
        return writableEnd + kEnd.size();
    }

    // The names a reply repeats for every parameter, written as usual.
    enum class Common { None, ValueStruct, InfoStruct, Name, Value, Writable };

    // Which of those the name at `begin` is, and where it ends; None and npos
    // for any other name, which is then read byte by byte.
    std::pair<Common, std::size_t> commonName(std::size_t begin) const {
        const std::string_view rest = xml_.substr(begin);
        auto is = [&](std::string_view name) {
            return rest.size() > name.size() && rest.starts_with(name) &&
                   IsNameEnd(rest[name.size()]);
        };
        const auto found = [&](Common kind, std::string_view name) {
            return std::pair{kind, begin + name.size()};
        };
        switch (rest.empty() ? '\0' : rest[0]) {
            case 'P':
                if (is("ParameterValueStruct"))
                    return found(Common::ValueStruct, "ParameterValueStruct");
                if (is("ParameterInfoStruct"))
                    return found(Common::InfoStruct, "ParameterInfoStruct");
                break;
            case 'N':
                if (is("Name")) return found(Common::Name, "Name");
                break;
            case 'V':
                if (is("Value")) return found(Common::Value, "Value");
                break;
            case 'W':
                if (is("Writable")) return found(Common::Writable, "Writable");
                break;
            default:
                break;
        }
        return {Common::None, npos};
    }

    // A tag of a common name, whose name ends at `nameEnd`: what the general
    // rules in step() would do with it, without comparing its name again.
    // Where the text of a Name or Value holds no markup, the scan goes on
    // at its end tag, which it would find next anyway.
    std::size_t stepCommon(Common common, bool endTag, std::size_t nameEnd) {
        const std::size_t close = xml_[nameEnd] == '>' ? nameEnd : xml_.find('>', nameEnd);
        if (close == npos) return xml_.size();
        const bool start = !endTag && xml_[close - 1] != '/';
        switch (common) {
            case Common::ValueStruct:
                resetStruct();
                break;
            case Common::Name:
                if (start) return std::max(close + 1, startName(close + 1));
                break;
            case Common::Value:
                if (start) return std::max(close + 1, startValue(close + 1));
                break;
            case Common::InfoStruct:
            case Common::Writable:
            case Common::None:
                break;
        }
        return close + 1;
    }

    void startElement(std::string_view name, std::size_t textBegin) {
        if (EqualsIgnoreAsciiCase(name, "ParameterValueStruct")) {
            resetStruct();
        } else if (EqualsIgnoreAsciiCase(name, "Password")) {
            ranges_.push_back(textRange(textBegin));
        } else if (EqualsIgnoreAsciiCase(name, "Name")) {
            startName(textBegin);
        } else if (EqualsIgnoreAsciiCase(name, "Value")) {
            startValue(textBegin);
        } else if (EqualsIgnoreAsciiCase(name, "URL")) {
            const auto [begin, end] = textRange(textBegin);
            if (const auto password = UrlPassword(xml_.substr(begin, end - begin), begin)) {
                ranges_.push_back(*password);
            }
        }
    }

    // Both return where the scan may go on: the end of a text without
    // markup, else 0.
    std::size_t startName(std::size_t textBegin) {
        std::size_t plainEnd = 0;
        // A parser reads the text of the elements inside a Name as part of
        // it, so such a Name may well end in a secret word: taken as one.
        const std::string_view name = nameText(textBegin, &plainEnd);
        secretName_ = nameHoldsElement_ || NamesSecret(name);
        if (secretName_ && value_) ranges_.push_back(*value_);
        value_.reset();
        return plainEnd;
    }

    std::size_t startValue(std::size_t textBegin) {
        std::size_t plainEnd = 0;
        const Range text = textRange(textBegin, &plainEnd);
        if (secretName_) {
            ranges_.push_back(text);
        } else {
            value_ = text;  // the Name may still follow
        }
        return plainEnd;
    }

    // An element's text, as a parser keeps it, is all the text below it: it
    // runs to the element's own end tag, past any element inside it. Only a
    // few elements that begin inside the last text found are looked through
    // again; past that they are taken to where that text ends, which hides
    // more but keeps a run of nested or unended start tags linear.
    // `plainEnd` is set to the end when no markup comes before it.
    Range textRange(std::size_t begin, std::size_t* plainEnd = nullptr) {
        const bool inside = textEnd_ != npos && begin >= textBegin_ && begin <= textEnd_;
        if (inside && nestedWalks_ >= kNestedWalks) return {begin, textEnd_};
        if (inside) ++nestedWalks_;
        bool plain = false;
        textBegin_ = begin;
        textEnd_ = findOwnEndTag(begin, &plain);
        if (plainEnd && plain) *plainEnd = textEnd_;
        return {begin, textEnd_};
    }

    // The end tag that closes the element whose text starts at `pos`: one
    // more end tag than start tags from there on. A "</" inside a CDATA
    // section, comment or processing instruction ends nothing: the secret
    // goes on after it. Whether it is the first markup from `pos` on is told
    // in `first`.
    std::size_t findOwnEndTag(std::size_t pos, bool* first) const {
        *first = true;
        std::size_t depth = 0;
        while ((pos = xml_.find('<', pos)) != std::string_view::npos) {
            const std::string_view rest = xml_.substr(pos);
            const char second = rest.size() > 1 ? rest[1] : '\0';
            if (second == '/') {
                if (depth == 0) return pos;
                --depth;
                pos += 2;
            } else if (second == '!' || second == '?') {
                pos = skipMarkup(pos, rest);
            } else {
                const std::size_t close = xml_.find('>', pos + 1);
                if (close == npos) break;
                if (xml_[close - 1] != '/') ++depth;
                pos = close + 1;
            }
            *first = false;
        }
        *first = false;
        return xml_.size();
    }

    // A Name's text as a parser reads it: references decoded, CDATA taken as
    // it stands, comments and processing instructions left out. It ends at
    // the next tag of any kind, so no two Names share text and reading them
    // all stays linear. Most names hold none of these and are read in place.
    // Where it holds no markup nor reference, `plainEnd` is set to its end.
    std::string_view nameText(std::size_t begin, std::size_t* plainEnd) {
        std::size_t pos = findTextEnd(begin);
        nameHoldsElement_ = false;
        if (pos == xml_.size() || (xml_[pos] == '<' && !isTextMarkup(pos))) {
            nameHoldsElement_ = startsElement(pos);
            *plainEnd = pos;
            return xml_.substr(begin, pos - begin);
        }
        decoded_.assign(xml_.substr(begin, pos - begin));
        while (pos < xml_.size()) {
            if (xml_[pos] == '&') {
                pos = AppendReference(xml_, pos, decoded_);
            } else if (xml_[pos] == '<') {
                if (!isTextMarkup(pos)) {
                    nameHoldsElement_ = startsElement(pos);
                    break;
                }
                pos = appendMarkupText(pos);
            } else {
                const std::size_t next = findTextEnd(pos);
                decoded_.append(xml_.substr(pos, next - pos));
                pos = next;
            }
        }
        return decoded_;
    }

    // The first "<" or "&" from `from` on; the end when there is none. Two
    // memchr calls: find_first_of tests the set byte by byte, and a reply
    // has a Name for every parameter.
    std::size_t findTextEnd(std::size_t from) const {
        const std::size_t lt = std::min(xml_.find('<', from), xml_.size());
        const void* amp = std::memchr(xml_.data() + from, '&', lt - from);
        return amp ? static_cast<std::size_t>(static_cast<const char*>(amp) - xml_.data()) : lt;
    }

    // Whether the markup at `pos` is a start tag (or an empty element's).
    bool startsElement(std::size_t pos) const {
        return pos + 1 < xml_.size() && xml_[pos + 1] != '/';
    }

    bool isTextMarkup(std::size_t pos) const {
        const std::string_view rest = xml_.substr(pos);
        return rest.starts_with("<![CDATA[") || rest.starts_with("<!--") || rest.starts_with("<?");
    }

    // A CDATA section adds its content; a comment or instruction nothing.
    std::size_t appendMarkupText(std::size_t pos) {
        const std::size_t end = skipMarkup(pos, xml_.substr(pos));
        constexpr std::string_view kOpen = "<![CDATA[", kClose = "]]>";
        if (xml_.substr(pos).starts_with(kOpen)) {
            const std::size_t contentEnd =
                xml_.substr(0, end).ends_with(kClose) ? end - kClose.size() : end;
            decoded_.append(xml_.substr(pos + kOpen.size(), contentEnd - pos - kOpen.size()));
        }
        return end;
    }

    // A comment, CDATA section, declaration or processing instruction.
    std::size_t skipMarkup(std::size_t pos, std::string_view rest) const {
        if (rest.starts_with("<!--")) return skipPast(pos + 4, "-->");
        if (rest.starts_with("<![CDATA[")) return skipPast(pos + 9, "]]>");
        if (rest.starts_with("<?")) return skipPast(pos + 2, "?>");
        return skipPast(pos + 1, ">");
    }

    // Past the terminator's first occurrence from `from`; the end when none.
    // A terminator found missing from some place on is missing from every
    // later place too: remembered, so many unended markups cost one search.
    std::size_t skipPast(std::size_t from, std::string_view terminator) const {
        const auto known = missingFrom_.find(terminator);
        if (known != missingFrom_.end() && from >= known->second) return xml_.size();
        const std::size_t end = xml_.find(terminator, from);
        if (end == std::string_view::npos) {
            missingFrom_[terminator] = from;
            return xml_.size();
        }
        return end + terminator.size();
    }

    void resetStruct() {
        secretName_ = false;
        value_.reset();
    }

    std::string_view xml_;
    bool wholeStructs_;
    std::vector<Range> ranges_;
    // The text textRange() found last, and how often one inside another was
    // looked through.
    static constexpr int kNestedWalks = 64;
    std::size_t textBegin_ = 0;
    std::size_t textEnd_ = std::string_view::npos;
    int nestedWalks_ = 0;
    // Where each markup terminator was found to occur no more.
    mutable std::map<std::string_view, std::size_t, std::less<>> missingFrom_;
    bool secretName_ = false;
    std::optional<Range> value_;
    std::string decoded_;            // the Name last read, when it had to be decoded
    bool nameHoldsElement_ = false;  // the Name last read stopped at an element inside it
};

}  // namespace

SecretPlaces::SecretPlaces(std::string_view xml, Reading reading)
    : ranges_(Scanner(xml, reading == Reading::WithShortcuts).secretRanges()) {}

void SecretPlaces::forEachMaskedPiece(std::string_view xml,
                                      const std::function<void(std::string_view)>& piece) const {
    std::size_t copied = 0;
    std::size_t maskedEnd = std::string_view::npos;
    for (const auto& [begin, end] : ranges_) {
        // Inside a masked stretch (which it may make longer), or an empty
        // text right at its end.
        if (begin < copied) {
            if (end > copied) copied = maskedEnd = end;
            continue;
        }
        if (begin == end && begin == maskedEnd) continue;
        if (begin > copied) piece(xml.substr(copied, begin - copied));
        piece(kMask);
        copied = maskedEnd = end;
    }
    if (copied < xml.size()) piece(xml.substr(copied));
}

void ForEachMaskedPiece(std::string_view xml, const std::function<void(std::string_view)>& piece) {
    SecretPlaces(xml).forEachMaskedPiece(xml, piece);
}

bool IsSecretParameterName(std::string_view name) { return NamesSecret(name); }

std::string MaskUrlPassword(std::string_view address) {
    std::string masked(address);
    if (const auto password = UrlPassword(address, 0)) {
        masked.replace(password->first, password->second - password->first, kMask);
    }
    return masked;
}

std::string MaskSecrets(std::string_view xml) {
    std::string out;
    out.reserve(xml.size());
    ForEachMaskedPiece(xml, [&out](std::string_view text) { out.append(text); });
    return out;
}

}  // namespace halyard
