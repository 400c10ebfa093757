#include "util/TextArena.h"

#include <cstring>

namespace halyard {

std::string_view TextArena::storeSlowly(std::string_view text) {
    if (text.empty()) return {};
    char* at;
    if (text.size() > kBlockSize / 8) {
        // A long text gets a block of its own, and the current block keeps its room.
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(text.size()));
        at = blocks_.back().get();
    } else {
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
        at = blocks_.back().get();
        free_ = at + text.size();
        left_ = kBlockSize - text.size();
    }
    std::memcpy(at, text.data(), text.size());
    stored_ += text.size();
    return {at, text.size()};
}

void TextArena::clear() {
    blocks_.clear();
    blocks_.shrink_to_fit();
    free_ = nullptr;
    left_ = 0;
    stored_ = 0;
}

}  // namespace halyard
