#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace halyard {

// Writes `content` to a new file beside `file` and renames it over `file`, so
// readers see either the old contents or the whole new ones, never a part.
// The new file gets `exactMode` when given, else 0666 less the umask, as any
// newly created file would. A symbolic link at `file` is
// replaced, not followed. False with a reason naming the file on any failure,
// a short write or a full disk included; the old file is then left as it was.
// When the new file could not be created at all, `createError` (if given)
// gets the reason's errno, else 0.
bool ReplaceFile(const std::filesystem::path& file, const std::string& content,
                 std::optional<mode_t> exactMode, std::string* error, int* createError = nullptr);

// Writes `content` to an existing file in place (a device or a pipe, which a
// rename would replace). False with a reason naming the file on any failure.
bool WriteInPlace(const std::filesystem::path& file, const std::string& content,
                  std::string* error);

}  // namespace halyard
