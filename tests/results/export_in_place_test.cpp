#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "../support/TempFolder.h"
#include "results/ResultsExport.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kOtherUser = 65534;  // "nobody", for tests run as root

struct InPlaceCase {
    const char* what;
    int createError;
    std::function<fs::path(const fs::path& folder)> target;
    bool inPlace;
};

TEST(WriteInPlaceInstead, OnlyWhenTheFolderRefusedAndTheFileIsThere) {
    const auto file = [](const fs::path& folder) {
        test::WriteFileBytes(folder / "results.csv", "old");
        return folder / "results.csv";
    };
    const auto missing = [](const fs::path& folder) { return folder / "results.csv"; };
    const auto subfolder = [](const fs::path& folder) {
        fs::create_directory(folder / "results.csv");
        return folder / "results.csv";
    };
    const InPlaceCase cases[] = {
        {"folder not writable", EACCES, file, true},
        {"folder not permitted", EPERM, file, true},
        {"disk full", ENOSPC, file, false},
        {"folder missing", ENOENT, file, false},
        {"created fine, failed later", 0, file, false},
        {"no file to rewrite", EACCES, missing, false},
        {"a folder in its place", EACCES, subfolder, false},
    };
    for (const auto& c : cases) {
        test::TempFolder folder;
        EXPECT_EQ(WriteInPlaceInstead(c.createError, c.target(folder.path())), c.inPlace) << c.what;
    }
}

// Runs `job` in a child process as a user who may not create files in
// `folder` (as root: the user "nobody", the folder being root's; else this
// user, the folder made read-only). Returns the child's exit status.
int RunWhereNoFileCanBeCreated(const fs::path& folder, const std::function<int()>& job) {
    ::chmod(folder.c_str(), ::geteuid() == 0 ? 0755 : 0555);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::geteuid() == 0 && (::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0)) {
            ::_exit(100);
        }
        ::_exit(job());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::chmod(folder.c_str(), 0700);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct ExportCase {
    const char* what;
    bool fileThere;
    bool fileWritable;  // by the exporting user
    bool written;
};

// An operator may export over a file of theirs in a folder they cannot add
// files to: the file is rewritten in place. Any other case fails as before,
// naming the file, and leaves the folder as it was.
TEST(WriteExport, InAFolderThatTakesNoNewFiles) {
    const ExportCase cases[] = {
        {"a file the user may write", true, true, true},
        {"a file the user may not write", true, false, false},
        {"no file yet", false, false, false},
    };
    const std::string old = "old contents, longer than the new ones\r\n";
    const std::string exported = "Name,Value\r\nIGD.A,1\r\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempFolder folder;
        const fs::path file = folder.path() / "results.csv";
        if (c.fileThere) {
            test::WriteFileBytes(file, old);
            ::chmod(file.c_str(), c.fileWritable ? 0644 : 0444);
            if (c.fileWritable && ::geteuid() == 0) {
                ASSERT_EQ(::chown(file.c_str(), kOtherUser, kOtherUser), 0);
            }
        }
        const int status = RunWhereNoFileCanBeCreated(folder.path(), [&] {
            std::string error;
            if (WriteExport(file, exported, &error)) return 0;
            return error.find(file.string()) != std::string::npos ? 1 : 2;
        });
        EXPECT_EQ(status, c.written ? 0 : 1);
        EXPECT_EQ(fs::exists(file), c.fileThere);
        if (c.fileThere) {
            EXPECT_EQ(test::ReadFileBytes(file), c.written ? exported : old);
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()),
                  c.fileThere ? 1 : 0);
    }
}

}  // namespace
}  // namespace halyard
