#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace halyard {

// The "|"-separated name pieces of a statistics view or the ping results: a
// name passes when it contains one of the pieces (bytes, letter case counts).
// An empty filter passes everything; so does an empty piece, except the one
// after a final "|", which is not tried.
//
// Two marks, which no parameter name holds, make a piece exact where a data
// model nests objects of the same names: "{i}" stands for an instance number
// (one or more digits), and a final "$" means the name ends with the piece.
class NameFilter {
  public:
    explicit NameFilter(std::string_view filter);
    bool accepts(std::string_view name) const;

  private:
    // A piece with marks: its texts between the "{i}", and whether it ends the name.
    struct Pattern {
        std::vector<std::string> texts;
        bool atEnd = false;
    };
    void addPiece(std::string_view piece);
    static bool matchesAt(const Pattern& pattern, std::string_view name, std::size_t at,
                          std::size_t text);

    bool acceptsAll_ = false;
    std::vector<std::string> pieces_;
    std::vector<Pattern> patterns_;
};

}  // namespace halyard
