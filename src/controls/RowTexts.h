#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace halyard {

// Append-only storage for the texts of a table's rows: one allocation per
// block of texts instead of one per text, so a reply of many rows does not
// call the allocator per row. A stored text never moves; clear() gives all
// of them up at once.
class RowTexts {
public:
    // A copy of `text` owned by this store; an empty text takes no room.
    std::string_view store(std::string_view text);
    void clear();
    // Bytes handed out since the last clear.
    std::size_t size() const { return stored_; }

private:
    static constexpr std::size_t kBlockSize = 64 * 1024;

    std::vector<std::unique_ptr<char[]>> blocks_;
    char* free_ = nullptr;
    std::size_t left_ = 0;
    std::size_t stored_ = 0;
};

}  // namespace halyard
