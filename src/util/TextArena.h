#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace halyard {

// Append-only storage for many short texts that live as long as the arena:
// one allocation per block of texts instead of one per text, and no header
// per text. A stored text never moves.
class TextArena {
  public:
    // A copy of `text` owned by the arena.
    std::string_view store(std::string_view text);

  private:
    static constexpr std::size_t kBlockSize = 64 * 1024;

    std::vector<std::unique_ptr<char[]>> blocks_;
    char* free_ = nullptr;
    std::size_t left_ = 0;
};

}  // namespace halyard
