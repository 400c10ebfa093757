/*
 * Starts the desktop program. It sets the application identity and icon, makes sure only one
 * instance keeps running, shows the main window and runs the Qt event loop. Requests from another
 * launch can raise the window or quit the loop.
 */
#include <QApplication>
#include <QIcon>

#include "app/gui/CHalyardDlg.h"
#include "app/gui/HalyardApplication.h"
#include "app/gui/SingleInstance.h"
#include "session/gui/RunnerReaper.h"

int main(int argc, char* argv[]) {
    QApplication qt(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Corvane"));
    QApplication::setApplicationName(QStringLiteral("Halyard"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));

    // The application object first: the log folder exists before anything runs.
    halyard::HalyardApplication app;
    halyard::SingleInstance instance;
    const bool takeOver = halyard::SingleInstance::WantsTakeOver(QApplication::arguments());
    // If start reports the run was handed over, this process exits with 0 before any window is
    // made.
    if (instance.start(takeOver) == halyard::SingleInstance::Outcome::HandedOver) return 0;

    halyard::CHalyardDlg window(app);
    QObject::connect(&instance, &halyard::SingleInstance::raiseRequested, &window,
                     &halyard::CHalyardDlg::bringToFront);
    QObject::connect(&instance, &halyard::SingleInstance::quitRequested, &qt, &QApplication::quit);
    window.show();
    const int result = qt.exec();
    // After the loop ends, joins whatever RunnerReaper holds, then returns the loop's result.
    halyard::RunnerReaper::instance().joinAll();
    return result;
}
