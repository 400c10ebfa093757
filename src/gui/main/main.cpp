#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "HalyardProject.h"
#include "gui/common/MessageBoxes.h"
#include "gui/devices/DevicesCommand.h"
#include "gui/history/HistoryKeeper.h"
#include "gui/main/DisplayCheck.h"
#include "gui/main/HalyardApplication.h"
#include "gui/main/MainWindow.h"
#include "gui/main/ResultsMenu.h"
#include "gui/main/SingleInstance.h"
#include "gui/main/WindowCommandLine.h"
#include "gui/operations/OperationDialogs.h"
#include "gui/operations/ParameterMenu.h"
#include "gui/operations/RunnerReaper.h"
#include "session/HeapTuning.h"
#include "session/OperationEnvironment.h"
#include "session/OperationRun.h"
#include "store/CategoryStore.h"
#include "store/DeviceProfileStore.h"
#include "store/HistorySettings.h"
#include "store/SettingsRegistry.h"
#include "store/UiPreferences.h"

int main(int argc, char* argv[]) {
    // Before the QApplication: --help, --version and the missing display are
    // answered on the terminal, where Qt would abort without a display.
    const std::vector<std::string> args(argv, argv + argc);
    if (const auto answered = halyard::AnswerInformationOptions(args, std::cout)) return *answered;
    if (!halyard::CanShowWindows(args, std::getenv)) {
        std::cerr << halyard::kNoDisplayMessage << std::endl;
        return 1;
    }

    halyard::KeepHeapForLargeReplies();
    QApplication qt(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Corvane"));
    QApplication::setApplicationName(QStringLiteral("Halyard"));
    // Wayland matches the window to its desktop entry (and icon) by this name.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(halyard::kHalyardDesktopId));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));

    // The application object first: the log folder exists before anything runs.
    halyard::HalyardApplication app;
    halyard::SingleInstance instance;
    const bool takeOver = halyard::SingleInstance::wantsTakeOver(QApplication::arguments());
    if (instance.start(takeOver) == halyard::SingleInstance::Outcome::HandedOver) return 0;

    // A store that cannot be opened is never replaced: say why and stop.
    std::unique_ptr<halyard::SettingsRegistry> registry;
    try {
        registry = std::make_unique<halyard::SettingsRegistry>(app.settingsPath());
    } catch (const halyard::SettingsError& error) {
        QMessageBox::critical(nullptr, QStringLiteral("Halyard"),
                              QString::fromStdString(error.what()));
        return 1;
    }
    halyard::DeviceProfileStore store(*registry);
    halyard::UiPreferences preferences(*registry);

    // Before the window, so the reads it hands over are written before it goes.
    halyard::HistoryKeeper history(halyard::ReadHistory::pathBeside(app.settingsPath()),
                                   halyard::ReadHistoryLimits(*registry));
    halyard::MainWindow window(app);
    window.setPreferences(&preferences);
    window.setHistoryKeeper(&history);
    // As for halyard-cli: demos and tests keep the ACS listener off the network.
    const char* loopback = std::getenv("HALYARD_LOOPBACK_ONLY");
    halyard::OperationRunOptions runOptions;
    runOptions.loopbackOnly = loopback && std::string_view(loopback) == "1";
    const auto environment = [&app, &store, &registry, &window] {
        return halyard::MakeOperationEnvironment(
            app.logs(), app.results(), app.parameterTypes(), store, *registry,
            // The store belongs to the UI thread: the run's worker hands the
            // write over instead of making it itself.
            [](std::function<void()> write) { QMetaObject::invokeMethod(qApp, std::move(write)); },
            [&window](const std::string& warning) {
                halyard::MessageBoxes::information(&window, QString::fromStdString(warning));
            });
    };
    window.setRunnerFactory([environment, runOptions] {
        return std::make_shared<halyard::OperationRun>(environment(), runOptions);
    });
    halyard::InstallOperationDialogs(window, app.parameterTypes());
    halyard::InstallDevicesDialog(window, store, {environment, runOptions});
    halyard::CategoryStore categories(*registry);
    auto* parameterMenu = new halyard::ParameterMenu(window, categories);
    new halyard::ResultsMenu(window, app.parameterTypes());
    parameterMenu->load();
    window.setDeviceNames(store.listDeviceNames());
    QObject::connect(&instance, &halyard::SingleInstance::raiseRequested, &window,
                     &halyard::MainWindow::bringToFront);
    QObject::connect(&instance, &halyard::SingleInstance::quitRequested, &qt, &QApplication::quit);
    window.show();
    const int result = qt.exec();
    halyard::RunnerReaper::instance().joinAll();
    return result;
}
