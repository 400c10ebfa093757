#include "gui/main/HalyardApplication.h"
#include "util/XdgPaths.h"

#include <cstdlib>
#include <system_error>

namespace halyard {

namespace {

// Only the owner may enter the folders that hold the logs and settings.
void MakePrivateFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, error);
}

}  // namespace

HalyardApplication::HalyardApplication()
    : settingsPath_(defaultSettingsPath()), logs_(SessionLogs::defaultFolder()) {
    // Nothing at start-up is reported: a folder that cannot be made is passed over.
    MakePrivateFolder(logs_.folder());
}

std::filesystem::path HalyardApplication::defaultSettingsPath() {
    return HalyardConfigFolder() / "settings.sqlite";
}

}  // namespace halyard
