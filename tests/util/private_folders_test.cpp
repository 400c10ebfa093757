// The folders Halyard makes for its settings and logs are the owner's alone,
// whatever the umask, up to the first folder that already exists.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "../support/TempFolder.h"
#include "util/XdgPaths.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

// Sets the umask to 0 for the object's lifetime and restores the previous mask when it is
// destroyed. Folders made in between therefore get exactly the mode CreatePrivateFolders requests.
// Copying is deleted so the old mask is restored only once.
class UmaskOpen {
  public:
    UmaskOpen() : old_(::umask(0)) {}
    ~UmaskOpen() { ::umask(old_); }
    UmaskOpen(const UmaskOpen&) = delete;
    UmaskOpen& operator=(const UmaskOpen&) = delete;

  private:
    mode_t old_;
};

// Masking with perms::all drops set-id and sticky bits, so only the nine permission bits are
// compared.
fs::perms Mode(const fs::path& folder) { return fs::status(folder).permissions() & fs::perms::all; }

TEST(PrivateFolders, EveryFolderMadeIsTheOwnersAloneUnderAnOpenUmask) {
    test::TempFolder root;
    // The root is opened to 0777 so that its unchanged mode later shows a folder that already
    // existed was not tightened.
    fs::permissions(root.path(),
                    fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all);
    UmaskOpen open;
    const fs::path folder = root.path() / "state" / "Corvane" / "Halyard";
    std::error_code error;
    ASSERT_TRUE(CreatePrivateFolders(folder, error)) << error.message();
    // Each of the three levels created, not just the last one, must be 0700.
    for (const fs::path& made :
         {root.path() / "state", root.path() / "state" / "Corvane", folder}) {
        EXPECT_EQ(Mode(made), fs::perms::owner_all) << made;
    }
    EXPECT_EQ(Mode(root.path()), fs::perms::all) << "a folder that existed keeps its mode";
    EXPECT_TRUE(CreatePrivateFolders(folder, error)) << "existing folders are fine";
}

TEST(PrivateFolders, AFileInTheWayIsAnError) {
    test::TempFolder root;
    test::WriteFileBytes(root.path() / "Corvane", "not a folder");
    std::error_code error;
    EXPECT_FALSE(CreatePrivateFolders(root.path() / "Corvane" / "Halyard", error));
    // A regular file standing where a parent folder should be makes the call return false with
    // not_a_directory.
    EXPECT_EQ(error, std::errc::not_a_directory);
}

}  // namespace
}  // namespace halyard
