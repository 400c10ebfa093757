#include "util/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace halyard {

namespace {

bool Fail(const std::filesystem::path& file, int err, std::string* error) {
    if (error) *error = "Cannot write " + file.string() + ": " + std::strerror(err);
    return false;
}

// Loops over partial writes; a write that makes no progress is a full disk.
int WriteAll(int fd, const std::string& data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return ENOSPC;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return 0;
}

// A name no other writer picks: the target's name, the process id and a
// counter, hidden so a folder listing does not show it while it is written.
std::filesystem::path TemporaryBeside(const std::filesystem::path& file) {
    static std::atomic<unsigned> counter{0};
    std::string name = "." + file.filename().string() + "." + std::to_string(::getpid()) + "." +
                       std::to_string(counter.fetch_add(1)) + ".tmp";
    return file.parent_path() / name;
}

int OpenNewTemporary(const std::filesystem::path& file, mode_t mode,
                     std::filesystem::path* temporary) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        *temporary = TemporaryBeside(file);
        const int fd = ::open(temporary->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

bool ReplaceFile(const std::filesystem::path& file, const std::string& content,
                 std::optional<mode_t> exactMode, std::string* error, int* createError) {
    if (createError) *createError = 0;
    if (file.filename().empty()) return Fail(file, EISDIR, error);
    std::filesystem::path temporary;
    const int fd = OpenNewTemporary(file, exactMode.value_or(0666), &temporary);
    if (fd < 0) {
        if (createError) *createError = errno;
        return Fail(file, errno, error);
    }
    int err = 0;
    if (exactMode && ::fchmod(fd, *exactMode) != 0) err = errno;
    if (err == 0) err = WriteAll(fd, content);
    // fsync before the rename, or a crash could leave an empty file in place
    // of the old one.
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(temporary.c_str(), file.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(temporary.c_str());
        return Fail(file, err, error);
    }
    return true;
}

bool WriteInPlace(const std::filesystem::path& file, const std::string& content,
                  std::string* error) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return Fail(file, errno, error);
    int err = WriteAll(fd, content);
    if (::close(fd) != 0 && err == 0) err = errno;
    return err == 0 || Fail(file, err, error);
}

}  // namespace halyard
