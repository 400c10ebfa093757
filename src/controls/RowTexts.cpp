#include "controls/RowTexts.h"

#include <cstring>

namespace halyard {

std::string_view RowTexts::store(std::string_view text) {
    if (text.empty()) return {};
    char* at;
    if (text.size() > kBlockSize / 8) {
        // A long text gets a block of its own, and the current block keeps its room.
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(text.size()));
        at = blocks_.back().get();
    } else {
        if (text.size() > left_) {
            blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
            free_ = blocks_.back().get();
            left_ = kBlockSize;
        }
        at = free_;
        free_ += text.size();
        left_ -= text.size();
    }
    std::memcpy(at, text.data(), text.size());
    stored_ += text.size();
    return {at, text.size()};
}

void RowTexts::clear() {
    blocks_.clear();
    blocks_.shrink_to_fit();
    free_ = nullptr;
    left_ = 0;
    stored_ = 0;
}

}  // namespace halyard
