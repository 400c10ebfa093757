#pragma once

#include <QString>
#include <filesystem>

#include "HalyardProject.h"
#include "cwmp/ParameterTypes.h"
#include "results/ResultsTable.h"
#include "session/SessionLogs.h"

namespace halyard {

// The program's one application object: version text, folders, the results
// table, the parameter types and the session logs. Made after the
// QApplication and before any window, so the log folder exists from the start.
class HalyardApplication {
  public:
    HalyardApplication();

    static QString versionText() { return QString::fromLatin1(kHalyardVersion); }

    // $XDG_CONFIG_HOME/Corvane/Halyard/settings.sqlite (default ~/.config/...).
    static std::filesystem::path defaultSettingsPath();

    const std::filesystem::path& logFolder() const { return logs_.folder(); }
    const std::filesystem::path& settingsPath() const { return settingsPath_; }
    ResultsTable& results() { return results_; }
    ParameterTypes& parameterTypes() { return parameterTypes_; }
    SessionLogs& logs() { return logs_; }

  private:
    std::filesystem::path settingsPath_;
    ResultsTable results_;
    ParameterTypes parameterTypes_;
    SessionLogs logs_;
};

}  // namespace halyard
