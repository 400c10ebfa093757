#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace halyard {

// The "|"-separated name pieces of a statistics view or the ping results: a
// name passes when it contains one of the pieces (bytes, letter case counts).
// An empty filter passes everything; so does an empty piece, except the one
// after a final "|", which is not tried.
class NameFilter {
  public:
    explicit NameFilter(std::string_view filter);
    bool accepts(std::string_view name) const;

  private:
    bool acceptsAll_ = false;
    std::vector<std::string> pieces_;
};

}  // namespace halyard
