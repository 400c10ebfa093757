#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace halyard {

// Append-only storage for many short texts (a table's rows, the names of a
// type map): one allocation per block of texts instead of one per text and no
// header per text, so a reply of many rows does not call the allocator per
// row. A stored text never moves; clear() gives all of them up at once.
class TextArena {
  public:
    // A copy of `text` owned by the arena; an empty text takes no room.
    // Inline for the common case, a short text that fits the current block.
    std::string_view store(std::string_view text) {
        if (text.empty() || text.size() > left_) return storeSlowly(text);
        char* at = free_;
        std::memcpy(at, text.data(), text.size());
        free_ += text.size();
        left_ -= text.size();
        stored_ += text.size();
        return {at, text.size()};
    }
    void clear();
    // Bytes handed out since the last clear.
    std::size_t size() const { return stored_; }

  private:
    std::string_view storeSlowly(std::string_view text);

    static constexpr std::size_t kBlockSize = 64 * 1024;

    std::vector<std::unique_ptr<char[]>> blocks_;
    char* free_ = nullptr;
    std::size_t left_ = 0;
    std::size_t stored_ = 0;
};

}  // namespace halyard
