// A full read of "Device Info" through the real window, the real wait dialog
// and the real operation run, against the simulated gateway on loopback.
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

#include "cwmp/OperationRequest.h"
#include "gui/main/HalyardApplication.h"
#include "gui/main/MainWindow.h"
#include "gui/main/ResultsModel.h"
#include "gui/main/ResultsView.h"
#include "gui/operations/CredentialsDialog.h"
#include "gui/operations/WaitDialog.h"
#include "helpers/MessageBoxRecorder.h"
#include "helpers/TestEnvironment.h"
#include "session/OperationRun.h"
#include "sim/CpeSimulator.h"
#include "store/DeviceProfileStore.h"
#include "store/SettingsRegistry.h"

using namespace halyard;

// initTestCase starts the simulator and saves a device profile aimed at it, readDeviceInfo drives
// the window through one read, and cleanupTestCase stops the simulator and clears the credentials
// hook.
class FullReadTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<test::TestEnvironment> env_;
    std::unique_ptr<HalyardApplication> app_;
    std::unique_ptr<SettingsRegistry> registry_;
    std::unique_ptr<DeviceProfileStore> store_;
    std::unique_ptr<CpeSimulator> sim_;
    std::unique_ptr<test::MessageBoxRecorder> boxes_;
    // Counts calls to the credentials hook; the test expects zero, since the saved profile already
    // carries both passwords.
    int credentialPrompts_ = 0;

  private slots:
    void initTestCase() {
        env_ = std::make_unique<test::TestEnvironment>();
        app_ = std::make_unique<HalyardApplication>();
        boxes_ = std::make_unique<test::MessageBoxRecorder>();
        // The hook answers instead of the credentials dialog, returning nullopt as a cancelled
        // prompt would.
        CredentialsDialog::setHook([this](const QString&) -> std::optional<Credentials> {
            ++credentialPrompts_;
            return std::nullopt;
        });

        // Each run takes a port of the system's choosing, and the device is
        // pointed at it before the connection request goes out.
        SimOptions options;
        // The port in this URL is replaced through setAcsUrl once the run's ACS listener has bound
        // its port.
        options.acsUrl = "http://127.0.0.1:0/acs";
        options.acsUsername = "acs";
        options.acsPassword = "acs-secret";
        options.listenPort = 0;
        options.crUsername = "cpe";
        options.crPassword = "cr-secret";
        options.retryMinWaitSeconds = 0;  // a session ended on purpose stays ended
        // Each POST waits a little, so the session outlasts a few turns of the
        // event loop and the status line can be seen changing.
        options.slowReplyMs = 50;
        sim_ = std::make_unique<CpeSimulator>(options);
        std::string error;
        QVERIFY2(sim_->start(&error), error.c_str());

        DeviceProfile device;
        // ACSPort "0" asks for a port of the system's choosing, which the run accepts through
        // acceptPortZero below.
        device.ACSPort = "0";
        device.ACSPath = "/acs";
        device.ACSUsername = "acs";
        device.ACSPassword = "acs-secret";
        device.CPEAddress = "127.0.0.1";
        // The connection request port is known only after start() has succeeded, so the profile is
        // built afterwards.
        device.CPEPort = std::to_string(sim_->connectionRequestPort());
        device.CPEPath = "/";
        device.CPEUsername = "cpe";
        device.CPEPassword = "cr-secret";
        registry_ = std::make_unique<SettingsRegistry>(app_->settingsPath());
        store_ = std::make_unique<DeviceProfileStore>(*registry_);
        store_->saveDeviceProfiles({{"Simulated gateway", device}});
    }

    void cleanupTestCase() {
        if (sim_) sim_->stop();
        // Resets the static hook so it no longer captures this test object.
        CredentialsDialog::setHook({});
    }

    void readDeviceInfo() {
        MainWindow window(*app_);
        // Each operation gets a new OperationRun that reads profiles from this test's store and
        // aims the simulator at the ACS port once it is bound.
        window.setRunnerFactory([this] {
            OperationEnvironment env{
                app_->logs(),
                app_->results(),
                app_->parameterTypes(),
                [this](const std::string& name) { return store_->readDeviceProfile(name); },
                [] { return std::string("http://127.0.0.1:1/"); },
                {},
                [this](std::uint16_t port) {
                    sim_->setAcsUrl("http://127.0.0.1:" + std::to_string(port) + "/acs");
                }};
            OperationRunOptions runOptions{false, true};
            runOptions.acceptPortZero = true;
            return std::make_shared<OperationRun>(env, runOptions);
        });
        window.setDeviceNames(store_->listDeviceNames());
        window.resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // What the wait dialog shows, as the operator would see it change.
        QStringList statuses;
        QTimer watch;
        // Polls every millisecond and appends the wait dialog's status only when it differs from
        // the last one kept, so statuses holds the distinct sequence shown.
        connect(&watch, &QTimer::timeout, this, [&] {
            if (auto* wait = window.findChild<WaitDialog*>()) {
                if (statuses.isEmpty() || statuses.last() != wait->statusText()) {
                    statuses << wait->statusText();
                }
            }
        });
        watch.start(1);
        // A run that never ends is stopped, so the test fails instead of hanging.
        bool timedOut = false;
        // Acts only if a wait dialog still exists after 30 s; stopping it ends the run so the
        // click below can return.
        QTimer::singleShot(30000, this, [&] {
            if (auto* wait = window.findChild<WaitDialog*>()) {
                timedOut = true;
                wait->stop();
            }
        });

        QTreeWidgetItem* deviceInfo = window.parametersRoot()->child(0);
        QCOMPARE(deviceInfo->text(0), QStringLiteral("Device Info"));
        // Clicking Device Info starts the read; the checks after it assume the run has ended by
        // the time mouseClick returns.
        QTest::mouseClick(window.tree()->viewport(), Qt::LeftButton, {},
                          window.tree()->visualItemRect(deviceInfo).center());
        watch.stop();

        QVERIFY(!timedOut);
        QCOMPARE(statuses, (QStringList{"Waiting for CPE reply...", captions::kReadParameters}));
        // Any message box raised during the run fails the test, and the failure shows the recorded
        // texts.
        QVERIFY2(boxes_->boxes().isEmpty(), qPrintable(boxes_->texts().join('\n')));
        QCOMPARE(credentialPrompts_, 0);
        QCOMPARE(window.findChild<WaitDialog*>(), nullptr);

        ResultsModel* model = window.resultsModel();
        // More than ten rows shows that the whole Device Info subtree came back, not a single
        // value.
        QVERIFY(model->rowCount() > 10);
        bool found = false;
        int widestName = 0;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString name = model->index(row, 0).data().toString();
            widestName =
                std::max(widestName, window.resultsView()->fontMetrics().horizontalAdvance(name));
            QVERIFY(name.startsWith(QStringLiteral("InternetGatewayDevice.DeviceInfo.")));
            if (name == QStringLiteral("InternetGatewayDevice.DeviceInfo.SoftwareVersion")) {
                found = true;
                QCOMPARE(model->index(row, 1).data().toString(), QStringLiteral("2.4.7"));
            }
        }
        QVERIFY(found);

        // Fitted: the names are whole, and Value takes the rest of the list.
        ResultsView* view = window.resultsView();
        QVERIFY2(view->columnWidth(0) >= widestName,
                 qPrintable(QStringLiteral("%1 < %2").arg(view->columnWidth(0)).arg(widestName)));
        // Name and Value together fill the viewport exactly, leaving nothing to scroll sideways.
        QCOMPARE(view->columnWidth(0) + view->columnWidth(1), view->viewport()->width());
        // A screenshot for inspection; whether saving succeeds is not checked.
        window.grab().save(QStringLiteral("/tmp/halyard-full-read.png"));

        const QByteArray log = [&] {
            QFile file(QString::fromStdString(app_->logs().operationLogPath().string()));
            // A log that cannot be opened gives an empty array, which then fails the contains
            // check.
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        QVERIFY(log.contains("Session finished"));
    }
};

QTEST_MAIN(FullReadTest)
#include "full_read_test.moc"
