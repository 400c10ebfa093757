/*
 * Writes the help page built into the program's resources out to a cache folder and opens it in
 * the browser at its welcome anchor. open calls materialize on the default folder and then uses
 * the test hook when one is set, otherwise the desktop URL handler.
 */
#include "gui/main/HelpFile.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include "gui/common/Resources.h"

namespace halyard {

namespace {
HelpFile::OpenHook& CurrentHook() {
    static HelpFile::OpenHook hook;
    return hook;
}
}  // namespace

QString HelpFile::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/Corvane/Halyard/help");
}

QUrl HelpFile::materialize(const QString& folder) {
    EnsureResources();
    QFile source(QStringLiteral(":/help/index.html"));
    if (!QDir().mkpath(folder) || !source.open(QIODevice::ReadOnly)) return {};
    const QString path = folder + QStringLiteral("/index.html");
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier page whole.
    QSaveFile target(path);
    if (!target.open(QIODevice::WriteOnly)) return {};
    target.write(source.readAll());
    if (!target.commit()) return {};
    QUrl url = QUrl::fromLocalFile(path);
    url.setFragment(QStringLiteral("welcome"));
    return url;
}

bool HelpFile::open() {
    const QUrl url = materialize(defaultFolder());
    // An empty URL means the page could not be written; the hook is then never called.
    if (url.isEmpty()) return false;
    if (CurrentHook()) return CurrentHook()(url);
    return QDesktopServices::openUrl(url);
}

void HelpFile::setOpenHook(OpenHook hook) { CurrentHook() = std::move(hook); }

}  // namespace halyard
