#include "logs/SecretMask.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "controls/AsciiCase.h"

namespace halyard {

namespace {

constexpr std::string_view kMask = "********";

using Range = std::pair<std::size_t, std::size_t>;  // [begin, end)

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           EqualsIgnoreAsciiCase(text.substr(text.size() - suffix.size()), suffix);
}

bool NamesSecret(std::string_view name) {
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || name.back() == '\r' ||
                             name.back() == '\n')) {
        name.remove_suffix(1);
    }
    // The last letter tells which suffix can apply; most names end otherwise.
    if (name.empty()) return false;
    switch (FoldAsciiByte(static_cast<unsigned char>(name.back()))) {
        case 'd':
            return EndsWithNoCase(name, "Password");
        case 'e':
            return EndsWithNoCase(name, "Passphrase");
        case 'y':
            return EndsWithNoCase(name, "PreSharedKey") || EndsWithNoCase(name, "WEPKey");
        default:
            return false;
    }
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
    return first == 'p' || first == 'n' || first == 'v';
}

class Scanner {
  public:
    explicit Scanner(std::string_view xml) : xml_(xml) {}

    std::vector<Range> secretRanges() {
        std::size_t pos = 0;
        while ((pos = xml_.find('<', pos)) != std::string_view::npos) pos = step(pos);
        std::sort(ranges_.begin(), ranges_.end());
        return std::move(ranges_);
    }

  private:
    // Handles the markup that starts at `pos`; returns where to go on.
    std::size_t step(std::size_t pos) {
        const std::string_view rest = xml_.substr(pos);
        const char second = rest.size() > 1 ? rest[1] : '\0';
        if (second == '!' || second == '?') return skipMarkup(pos, rest);
        const bool endTag = second == '/';
        std::size_t localBegin = pos + (endTag ? 2 : 1);
        std::size_t nameEnd = CommonNameEnd(localBegin);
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

    // Where the name at `begin` ends when it is one of those a reply repeats
    // for every parameter, written as usual; npos for any other, which is
    // then read byte by byte.
    std::size_t CommonNameEnd(std::size_t begin) const {
        static constexpr std::array<std::string_view, 5> kCommon = {
            "ParameterValueStruct", "ParameterInfoStruct", "Name", "Value", "Writable"};
        const std::string_view rest = xml_.substr(begin);
        for (const std::string_view name : kCommon) {
            if (rest.size() > name.size() && rest[0] == name[0] && rest.starts_with(name) &&
                IsNameEnd(rest[name.size()])) {
                return begin + name.size();
            }
        }
        return std::string_view::npos;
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
        }
    }

    void startName(std::size_t textBegin) {
        const Range text = textRange(textBegin);
        secretName_ = NamesSecret(xml_.substr(text.first, text.second - text.first));
        if (secretName_ && value_) ranges_.push_back(*value_);
        value_.reset();
    }

    void startValue(std::size_t textBegin) {
        const Range text = textRange(textBegin);
        if (secretName_) {
            ranges_.push_back(text);
        } else {
            value_ = text;  // the Name may still follow
        }
    }

    // An element's text runs to the next end tag. The search result is kept,
    // so a run of start tags without end tags stays linear.
    Range textRange(std::size_t begin) {
        if (nextEndTag_ == std::string_view::npos || nextEndTag_ < begin) {
            nextEndTag_ = xml_.find("</", begin);
            if (nextEndTag_ == std::string_view::npos) nextEndTag_ = xml_.size();
        }
        return {begin, nextEndTag_};
    }

    // A comment, CDATA section, declaration or processing instruction.
    std::size_t skipMarkup(std::size_t pos, std::string_view rest) {
        if (rest.starts_with("<!--")) return skipPast(pos, "-->");
        if (rest.starts_with("<![CDATA[")) return skipPast(pos, "]]>");
        return skipPast(pos, ">");
    }

    std::size_t skipPast(std::size_t pos, std::string_view terminator) {
        const std::size_t end = xml_.find(terminator, pos + 1);
        return end == std::string_view::npos ? xml_.size() : end + terminator.size();
    }

    void resetStruct() {
        secretName_ = false;
        value_.reset();
    }

    std::string_view xml_;
    std::vector<Range> ranges_;
    std::size_t nextEndTag_ = std::string_view::npos;
    bool secretName_ = false;
    std::optional<Range> value_;
};

}  // namespace

void ForEachMaskedPiece(std::string_view xml, const std::function<void(std::string_view)>& piece) {
    const std::vector<Range> ranges = Scanner(xml).secretRanges();
    std::size_t copied = 0;
    std::size_t maskedEnd = std::string_view::npos;
    for (const auto& [begin, end] : ranges) {
        // Already inside a masked stretch, or an empty text right at its end.
        if (begin < copied || (begin == end && begin == maskedEnd)) continue;
        if (begin > copied) piece(xml.substr(copied, begin - copied));
        piece(kMask);
        copied = maskedEnd = end;
    }
    if (copied < xml.size()) piece(xml.substr(copied));
}

std::string MaskSecrets(std::string_view xml) {
    std::string out;
    out.reserve(xml.size());
    ForEachMaskedPiece(xml, [&out](std::string_view text) { out.append(text); });
    return out;
}

}  // namespace halyard
