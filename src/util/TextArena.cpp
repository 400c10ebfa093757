#include "util/TextArena.h"

#include <cstring>

namespace halyard {

std::string_view TextArena::store(std::string_view text) {
    if (text.empty()) return {};
    if (text.size() > kBlockSize / 8) {
        // A long text gets a block of its own, and the current block keeps its room.
        auto block = std::make_unique_for_overwrite<char[]>(text.size());
        std::memcpy(block.get(), text.data(), text.size());
        blocks_.push_back(std::move(block));
        return {blocks_.back().get(), text.size()};
    }
    if (text.size() > left_) {
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
        free_ = blocks_.back().get();
        left_ = kBlockSize;
    }
    std::memcpy(free_, text.data(), text.size());
    const std::string_view stored(free_, text.size());
    free_ += text.size();
    left_ -= text.size();
    return stored;
}

}  // namespace halyard
