#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace halyard {

// The help page ships inside the program; a browser cannot read it there, so
// it is written out to the user's cache folder and opened at Welcome.
class HelpFile {
  public:
    // $XDG_CACHE_HOME/Corvane/Halyard/help (default ~/.cache/...).
    static QString defaultFolder();
    // Writes the page into the folder; the URL of its Welcome section, or an
    // empty URL when it could not be written.
    static QUrl materialize(const QString& folder);
    // Opens the page in the browser (or hands the URL to the test hook).
    static bool open();

    using OpenHook = std::function<bool(const QUrl&)>;
    static void setOpenHook(OpenHook hook);
};

}  // namespace halyard
