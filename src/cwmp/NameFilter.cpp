#include "cwmp/NameFilter.h"

#include <algorithm>

namespace halyard {

NameFilter::NameFilter(std::string_view filter) {
    if (filter.empty()) {
        acceptsAll_ = true;
        return;
    }
    while (true) {
        const std::size_t bar = filter.find('|');
        const std::string_view piece = filter.substr(0, bar);
        if (bar == std::string_view::npos) {
            if (!piece.empty()) pieces_.emplace_back(piece);
            return;
        }
        if (piece.empty())
            acceptsAll_ = true;
        else
            pieces_.emplace_back(piece);
        filter.remove_prefix(bar + 1);
    }
}

bool NameFilter::accepts(std::string_view name) const {
    return acceptsAll_ || std::any_of(pieces_.begin(), pieces_.end(), [name](const std::string& p) {
               return name.find(p) != std::string_view::npos;
           });
}

}  // namespace halyard
