/*
 * Creates a subfolder per XDG variable inside the temporary folder and exports each variable
 * pointing at its own.
 */
#include "TestEnvironment.h"

#include <QDir>
#include <QStandardPaths>

namespace halyard::test {

TestEnvironment::TestEnvironment() {
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
        const QString folder = dir_.path() + QLatin1Char('/') + QString::fromLatin1(name);
        QDir().mkpath(folder);
        qputenv(name, folder.toLocal8Bit());
    }
}

}  // namespace halyard::test
