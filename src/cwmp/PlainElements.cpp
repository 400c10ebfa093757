#include "cwmp/PlainElements.h"

#include <cstdint>
#include <cstring>

#include "cwmp/XmlQueries.h"
#include "util/WordScan.h"

namespace halyard {

namespace {

// Reads a slice front to back; every step either matches and moves on, or
// tells the slice is not plain.
class PlainScanner {
  public:
    explicit PlainScanner(std::string_view text) : text_(text) {}

    bool atEnd() const { return at_ == text_.size(); }

    void skipSpace() {
        while (at_ < text_.size() && IsXmlSpace(text_[at_])) ++at_;
    }

    // The literal's length is known where this is called, so the comparison
    // compiles to a few loads rather than a library call for every tag.
    template <std::size_t N>
    bool take(const char (&literal)[N]) {
        constexpr std::size_t kSize = N - 1;
        if (text_.size() - at_ < kSize || std::memcmp(text_.data() + at_, literal, kSize) != 0) {
            return false;
        }
        at_ += kSize;
        return true;
    }

    // The bytes up to the next `end`, which stays to be taken, none of them
    // `refused`: a test on eight bytes at once (util/WordScan). Texts are
    // short and a reply holds hundreds of thousands of them, too many for a
    // library search per byte looked for.
    template <class RefusedWord, class Refused>
    bool takeUntil(char end, RefusedWord&& refusedWord, Refused&& refused, std::string_view& out) {
        const std::size_t stop = text_.find(end, at_);
        if (stop == std::string_view::npos) return false;
        out = text_.substr(at_, stop - at_);
        if (!NoneFlagged(out, refusedWord, refused)) return false;
        at_ = stop;
        return true;
    }

    // A text: up to the next tag, no reference, no CR (a parser reads CR LF as LF).
    bool takeText(std::string_view& out) {
        using namespace word_scan;
        return takeUntil(
            '<', [](std::uint64_t word) { return AnyIs(word, '&') | AnyIs(word, '\r'); },
            [](unsigned char c) { return c == '&' || c == '\r'; }, out);
    }

    // An attribute's value and its closing quote: no tag, reference, tab, CR
    // or LF (a parser reads those white spaces as blanks).
    bool takeAttributeValue(std::string_view& out) {
        using namespace word_scan;
        return takeUntil(
                   '"',
                   [](std::uint64_t word) {
                       return AnyIs(word, '<') | AnyIs(word, '&') | AnyIs(word, '\t') |
                              AnyIs(word, '\r') | AnyIs(word, '\n');
                   },
                   [](unsigned char c) {
                       return c == '<' || c == '&' || c == '\t' || c == '\r' || c == '\n';
                   },
                   out) &&
               take("\"");
    }

  private:
    std::string_view text_;
    std::size_t at_ = 0;
};

bool ReadPlainElement(PlainScanner& scan, bool values, PlainElement& element) {
    if (!(values ? scan.take("<ParameterValueStruct>") : scan.take("<ParameterInfoStruct>"))) {
        return false;
    }
    scan.skipSpace();
    if (!scan.take("<Name>") || !scan.takeText(element.name) || !scan.take("</Name>")) {
        return false;
    }
    scan.skipSpace();
    if (values) {
        if (!scan.take("<Value")) return false;
        element.type = {};
        if (scan.take(" xsi:type=\"") && !scan.takeAttributeValue(element.type)) return false;
        if (!scan.take(">") || !scan.takeText(element.second) || !scan.take("</Value>")) {
            return false;
        }
    } else if (!scan.take("<Writable>") || !scan.takeText(element.second) ||
               !scan.take("</Writable>")) {
        return false;
    }
    scan.skipSpace();
    return values ? scan.take("</ParameterValueStruct>") : scan.take("</ParameterInfoStruct>");
}

}  // namespace

bool ReadPlainElements(std::string_view slice, bool values, std::vector<PlainElement>& elements) {
    elements.clear();
    PlainScanner scan(slice);
    scan.skipSpace();
    while (!scan.atEnd()) {
        PlainElement element;
        if (!ReadPlainElement(scan, values, element)) {
            elements.clear();
            return false;
        }
        elements.push_back(element);
        scan.skipSpace();
    }
    return true;
}

}  // namespace halyard
