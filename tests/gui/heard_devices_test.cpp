// The devices heard dialog with a real listen against two in-process
// simulators, "Add as Device..." through the devices dialog, and the CPE
// page's device identity with its Forget button.
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>
#include <memory>
#include <optional>

#include "gui/devices/DevicesCommand.h"
#include "gui/devices/DevicesDialog.h"
#include "gui/devices/HeardDevicesDialog.h"
#include "gui/devices/HeardDevicesModel.h"
#include "gui/main/HalyardApplication.h"
#include "gui/main/MainWindow.h"
#include "gui/operations/RunnerReaper.h"
#include "helpers/Child.h"
#include "helpers/FakeRunner.h"
#include "helpers/MessageBoxRecorder.h"
#include "helpers/TestEnvironment.h"
#include "sim/CpeSimulator.h"
#include "store/DeviceProfileStore.h"
#include "store/HeardDeviceStore.h"
#include "store/SettingsRegistry.h"

using namespace halyard;

namespace {

// The identity is built as OUI-ProductClass-Serial, e.g. 00D09E-VDSLGateway-A1. firstSeen is set
// 60 s before lastSeen, so the record is internally consistent.
HeardDevice Heard(const std::string& serial, std::int64_t lastSeen) {
    HeardDevice device;
    device.oui = "00D09E";
    device.productClass = "VDSLGateway";
    device.serialNumber = serial;
    device.identity = device.oui + "-" + device.productClass + "-" + serial;
    device.manufacturer = "Acme";
    device.softwareVersion = "4.2.1";
    device.address = "192.0.2.7";
    device.events = "2 PERIODIC";
    device.firstSeen = lastSeen - 60;
    device.lastSeen = lastSeen;
    return device;
}

// The texts of one column, top to bottom, as the table shows them.
QStringList Column(const QTableView* table, int column) {
    QStringList texts;
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        texts << table->model()->index(row, column).data().toString();
    }
    return texts;
}

}  // namespace

// The application and environment live for the whole case. init gives each test its own temporary
// settings database, and cleanup stops and drops the simulators started by startSim.
class HeardDevicesTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<test::TestEnvironment> env_;
    std::unique_ptr<HalyardApplication> app_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<SettingsRegistry> registry_;
    std::unique_ptr<DeviceProfileStore> store_;
    std::unique_ptr<test::MessageBoxRecorder> boxes_;
    // startSim returns references to the simulators themselves, which stay valid as the vector
    // grows because each is held by a unique_ptr.
    std::vector<std::unique_ptr<CpeSimulator>> sims_;

    // A gateway of its own identity, pointed at the ACS once a listen is bound.
    CpeSimulator& startSim(const std::string& serial, const std::string& productClass) {
        SimOptions options;
        // Loopback port 1 is only where the simulator starts out; acsPortBound in listenSetup
        // points it at the dialog's port once a listen binds.
        options.acsUrl = "http://127.0.0.1:1/";
        options.listenPort = 0;
        // A path per serial gives each simulator a connection request URL of its own.
        options.crPath = "/cr-" + serial;
        options.crUsername = "cpe";
        options.crPassword = "secret";
        options.serialNumber = serial;
        options.oui = "00D09E";
        options.productClass = productClass;
        options.manufacturer = "Acme " + productClass;
        options.retryMinWaitSeconds = 0;
        // Discards the simulator's log lines.
        options.logSink = [](const std::string&) {};
        sims_.push_back(std::make_unique<CpeSimulator>(options));
        std::string error;
        // qFatal ends the whole test run, because a QVERIFY cannot be used in a function that
        // returns a reference.
        if (!sims_.back()->start(&error)) qFatal("%s", error.c_str());
        return *sims_.back();
    }

    HeardDevicesDialog::ListenSetup listenSetup() {
        HeardDevicesDialog::ListenSetup setup;
        // The dialog calls this to build the environment of each listen; the profile lookup always
        // returns an empty profile.
        setup.environment = [this] {
            OperationEnvironment environment{app_->logs(), app_->results(), app_->parameterTypes(),
                                             [](const std::string&) { return DeviceProfile{}; },
                                             [] { return std::string("http://127.0.0.1:1/"); }};
            // When the listen binds, every simulator started so far is aimed at that port, so a
            // later requestSession reaches the dialog.
            environment.acsPortBound = [this](std::uint16_t port) {
                for (auto& sim : sims_) {
                    sim->setAcsUrl("http://127.0.0.1:" + std::to_string(port) + "/acs/");
                }
            };
            return environment;
        };
        // acceptPortZero lets the tests put 0 in the port spin box and get a port of the system's
        // choosing, as listeningPort() then shows.
        setup.options.loopbackOnly = true;
        setup.options.acceptPortZero = true;
        return setup;
    }

    // The label editor of the devices tree, once it is open.
    static QLineEdit* labelEditor(DevicesDialog& dialog) {
        QLineEdit* found = nullptr;
        // Each poll scans the tree viewport for a visible QLineEdit and keeps the last one found;
        // found is reset first so that an editor seen in an earlier poll does not count.
        const auto find = [&] {
            found = nullptr;
            for (QLineEdit* edit : test::Child<QTreeWidget>(dialog, "devicesTree")
                                       ->viewport()
                                       ->findChildren<QLineEdit*>()) {
                if (edit->isVisible()) found = edit;
            }
            return found != nullptr;
        };
        // Gives the editor up to 3 s to appear; nullptr tells the caller no label edit started.
        if (!QTest::qWaitFor(find, 3000)) return nullptr;
        return found;
    }

    static bool nameNewDevice(DevicesDialog& dialog, const QString& name) {
        QLineEdit* editor = labelEditor(dialog);
        if (!editor) return false;
        editor->setText(name);
        // Return commits the edit, and processing events lets the tree take the new name before
        // the caller goes on.
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        return true;
    }

    static void select(DevicesDialog& dialog, const QString& name) {
        // Selecting the item makes the dialog show that device's fields, which the tests then read
        // and edit.
        test::Child<QTreeWidget>(dialog, "devicesTree")->setCurrentItem(dialog.deviceItem(name));
    }

  private slots:
    void initTestCase() {
        env_ = std::make_unique<test::TestEnvironment>();
        app_ = std::make_unique<HalyardApplication>();
    }

    void init() {
        // A new directory per test keeps the devices and heard records of one test out of the
        // next.
        dir_ = std::make_unique<QTemporaryDir>();
        registry_ = std::make_unique<SettingsRegistry>(
            std::filesystem::path(dir_->path().toStdString()) / "settings.sqlite");
        store_ = std::make_unique<DeviceProfileStore>(*registry_);
        boxes_ = std::make_unique<test::MessageBoxRecorder>();
    }

    void cleanup() {
        // Clears the modal hooks a test may have set, so later tests get each dialog's own
        // behaviour.
        HeardDevicesDialog::Modal::set({});
        DevicesDialog::Modal::set({});
        // Waits for the reaper's runners before the simulators they may still talk to are stopped.
        RunnerReaper::instance().joinAll();
        for (auto& sim : sims_) sim->stop();
        sims_.clear();
        // Reset in order of dependence: the store refers to the registry, and the directory
        // holding the database file goes last.
        boxes_.reset();
        store_.reset();
        registry_.reset();
        dir_.reset();
    }

    // Two gateways inform while the dialog listens: each appears in the
    // table as it informs, is recorded in the store, and is acted on by none.
    void tableFillsDuringAListen() {
        CpeSimulator& alpha = startSim("ALPHA001", "VDSLGateway");
        CpeSimulator& beta = startSim("BETA002", "FiberGateway");
        // The dialog reads and records through the test's registry, and starts its listens from
        // listenSetup.
        HeardDevicesDialog dialog(*registry_, listenSetup());
        dialog.show();
        QTableView* table = test::Child<QTableView>(dialog, "heardTable");
        QCOMPARE(table->model()->rowCount(), 0);
        // Before a listen, Stop is disabled and the table is empty.
        QVERIFY(!test::Child<QPushButton>(dialog, "stopButton")->isEnabled());

        // 0 asks for a port of the system's choosing; listeningPort() then reports the one bound.
        test::Child<QSpinBox>(dialog, "acsPortSpin")->setValue(0);
        test::Child<QPushButton>(dialog, "listenButton")->click();
        QVERIFY(dialog.listening());
        QVERIFY(dialog.listeningPort() != 0);
        QVERIFY(!test::Child<QPushButton>(dialog, "listenButton")->isEnabled());
        QVERIFY(test::Child<QPushButton>(dialog, "stopButton")->isEnabled());

        // The simulator informs with event 2 PERIODIC; QTRY_COMPARE waits for its row while beta
        // is still silent.
        QVERIFY(alpha.requestSession("2 PERIODIC"));
        QTRY_COMPARE(table->model()->rowCount(), 1);
        QCOMPARE(Column(table, HeardDevicesModel::Identity),
                 QStringList{"00D09E-VDSLGateway-ALPHA001"});
        QVERIFY(beta.requestSession("2 PERIODIC"));
        QTRY_COMPARE(table->model()->rowCount(), 2);
        // Both sessions must be over before lastSessionError and the store are checked.
        QVERIFY(alpha.waitIdle(std::chrono::seconds(10)));
        QVERIFY(beta.waitIdle(std::chrono::seconds(10)));

        // Newest first; what each device said of itself, and where it was.
        QCOMPARE(Column(table, HeardDevicesModel::Identity),
                 (QStringList{"00D09E-FiberGateway-BETA002", "00D09E-VDSLGateway-ALPHA001"}));
        QCOMPARE(Column(table, HeardDevicesModel::Manufacturer),
                 (QStringList{"Acme FiberGateway", "Acme VDSLGateway"}));
        QCOMPARE(Column(table, HeardDevicesModel::ProductClass),
                 (QStringList{"FiberGateway", "VDSLGateway"}));
        QCOMPARE(Column(table, HeardDevicesModel::Address),
                 (QStringList{"127.0.0.1", "127.0.0.1"}));
        // No saved device has claimed either row yet.
        QCOMPARE(Column(table, HeardDevicesModel::PinnedBy), (QStringList{"", ""}));
        QVERIFY(test::Child<QLabel>(dialog, "listenStatus")
                    ->text()
                    .contains(QStringLiteral("2 Informs heard")));

        // Recorded, with the URL each reported and the port they came to.
        const std::vector<HeardDevice> stored = HeardDeviceStore(*registry_).list();
        QCOMPARE(stored.size(), std::size_t(2));
        const auto found = HeardDeviceStore(*registry_).find("00D09E-VDSLGateway-ALPHA001");
        QVERIFY(found.has_value());
        QCOMPARE(found->connectionRequestUrl, alpha.connectionRequestUrl());
        // acsPort records, as text, the port the Inform arrived on.
        QCOMPARE(found->acsPort, std::to_string(dialog.listeningPort()));
        QCOMPARE(found->events, std::string("2 PERIODIC"));
        // Each session was answered and ended cleanly, with no RPC sent.
        QCOMPARE(alpha.lastSessionError(), std::string());
        QCOMPARE(beta.lastSessionError(), std::string());
        // The shared results stay empty: the listen only answered the Informs.
        QCOMPARE(app_->results().rowCount(), std::size_t(0));

        test::Child<QPushButton>(dialog, "stopButton")->click();
        QVERIFY(!dialog.listening());
        QVERIFY(test::Child<QPushButton>(dialog, "listenButton")->isEnabled());
        QCOMPARE(test::Child<QLabel>(dialog, "listenStatus")->text(),
                 QStringLiteral("Stopped: 2 Informs heard."));
        // The whole listen raised no message box.
        QCOMPARE(boxes_->texts(), QStringList());
    }

    // A listen is refused while another run holds the logs, as any operation
    // is, and the dialog says why.
    void listenRespectsTheRunLock() {
        // A second SessionLogs on the same log folder takes the run lock first; an empty refusal
        // means it got it.
        SessionLogs other(app_->logFolder());
        const SessionLogs::RunStart held = other.beginRun();
        QVERIFY(held.refusal.empty());
        HeardDevicesDialog dialog(*registry_, listenSetup());
        dialog.show();
        test::Child<QSpinBox>(dialog, "acsPortSpin")->setValue(0);
        test::Child<QPushButton>(dialog, "listenButton")->click();
        // QTRY_VERIFY allows the listen to end some time after the click returns.
        QTRY_VERIFY(!dialog.listening());
        // The lock is released before the checks, so a failing check does not leave it held for
        // later tests.
        other.endRun();
        QCOMPARE(boxes_->texts().size(), 1);
        QVERIFY2(boxes_->texts().first().contains(QStringLiteral("Another operation is running")),
                 qPrintable(boxes_->texts().first()));
        QVERIFY(test::Child<QPushButton>(dialog, "listenButton")->isEnabled());
    }

    // Each column sorts by its own order: times by their value, texts as shown.
    void tableSorts() {
        // The records are stored out of order (times 300, 100, 200), and the identity order A1,
        // B2, C3 matches neither time order, so no row of sorts can pass by keeping insertion
        // order.
        HeardDeviceStore heard(*registry_);
        heard.record(Heard("B2", 1'800'000'300));
        heard.record(Heard("A1", 1'800'000'100));
        heard.record(Heard("C3", 1'800'000'200));
        // With an empty ListenSetup the table still loads from the store, but Listen stays
        // disabled.
        HeardDevicesDialog dialog(*registry_, {});
        QTableView* table = test::Child<QTableView>(dialog, "heardTable");
        QVERIFY(!test::Child<QPushButton>(dialog, "listenButton")->isEnabled());
        const struct {
            int column;
            Qt::SortOrder order;
            QStringList serials;
        } sorts[] = {
            {HeardDevicesModel::LastSeen, Qt::DescendingOrder, {"B2", "C3", "A1"}},
            {HeardDevicesModel::LastSeen, Qt::AscendingOrder, {"A1", "C3", "B2"}},
            {HeardDevicesModel::Identity, Qt::AscendingOrder, {"A1", "B2", "C3"}},
            {HeardDevicesModel::Identity, Qt::DescendingOrder, {"C3", "B2", "A1"}},
        };
        for (const auto& sort : sorts) {
            table->sortByColumn(sort.column, sort.order);
            QStringList serials;
            for (int row = 0; row < table->model()->rowCount(); ++row) {
                // shownDevice(row) gives the record behind a shown row, so the serials follow the
                // current sort.
                serials << QString::fromStdString(dialog.shownDevice(row)->serialNumber);
            }
            QCOMPARE(serials, sort.serials);
        }
    }

    // "Add as Device..." from the devices dialog: a new device with the
    // heard row's settings, named by the operator; a URL that cannot be
    // taken over leaves the CPE port to be typed.
    void addAsDeviceMakesTheSettings_data() {
        // Columns: the reported connection request URL, the port the operator types (empty when
        // none is needed), then the CPE address, port and path expected in the saved device.
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("typedPort");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("path");
        QTest::newRow("reported URL") << "http://192.0.2.7:30005/cr/alpha"
                                      << ""
                                      << "192.0.2.7"
                                      << "30005"
                                      << "/cr/alpha";
        // Brackets are expected to be dropped from the IPv6 address and port 80 filled in for
        // http.
        QTest::newRow("IPv6, no port") << "http://[2001:db8::7]/"
                                       << ""
                                       << "2001:db8::7"
                                       << "80"
                                       << "/";
        // An https URL is not taken over, so the address and path stay empty and the port must be
        // typed.
        QTest::newRow("unusable URL") << "https://192.0.2.7/cr"
                                      << "7547"
                                      << ""
                                      << "7547"
                                      << "";
    }

    void addAsDeviceMakesTheSettings() {
        QFETCH(QString, url);
        QFETCH(QString, typedPort);
        QFETCH(QString, address);
        QFETCH(QString, port);
        QFETCH(QString, path);
        // Only ALPHA001 carries the URL and ACS settings; BETA002 is a second row, so picking the
        // right row matters.
        HeardDevice alpha = Heard("ALPHA001", 1'800'000'100);
        alpha.connectionRequestUrl = url.toStdString();
        alpha.acsPort = "9000";
        alpha.acsPath = "/acs";
        alpha.dataModelRoot = "Device.";
        HeardDeviceStore(*registry_).record(alpha);
        HeardDeviceStore(*registry_).record(Heard("BETA002", 1'800'000'200));

        MainWindow window(*app_);
        window.setDeviceNames({});
        InstallDevicesDialog(window, *store_);
        // Runs instead of the heard dialog's modal loop. It returns Rejected if Add is usable
        // before any row is chosen. Otherwise it selects ALPHA001's row, clicks Add, and hands
        // back the dialog's result.
        HeardDevicesDialog::Modal::set([](HeardDevicesDialog& heard) {
            QTableView* table = test::Child<QTableView>(heard, "heardTable");
            QPushButton* add = test::Child<QPushButton>(heard, "addAsDeviceButton");
            // Nothing can be added before a row is chosen.
            if (add->isEnabled()) return int(QDialog::Rejected);
            for (int row = 0; row < table->model()->rowCount(); ++row) {
                if (heard.shownDevice(row)->serialNumber == "ALPHA001") table->selectRow(row);
            }
            add->click();
            return heard.result();
        });
        // Opens the heard list, names the new device Alpha and presses OK. For the https row the
        // first OK must be refused for lack of a port; the port is then typed and OK is pressed
        // again.
        DevicesDialog::Modal::set([&typedPort](DevicesDialog& dialog) {
            dialog.show();
            test::Child<QPushButton>(dialog, "heardButton")->click();
            if (!nameNewDevice(dialog, QStringLiteral("Alpha"))) return int(QDialog::Rejected);
            if (!typedPort.isEmpty()) {
                // Without a port the new device cannot be saved, as New Device's.
                test::Child<QPushButton>(dialog, "okButton")->click();
                // Acceptance here would mean a device without a port was saved; returning at once
                // makes the checks below fail.
                if (dialog.result() == QDialog::Accepted) return int(QDialog::Accepted);
                test::Child<QLineEdit>(dialog, "cpePortEdit")->setText(typedPort);
            }
            test::Child<QPushButton>(dialog, "okButton")->click();
            return dialog.result();
        });
        // Runs both hooks in turn; everything checked below was saved through them.
        window.openDevicesDialog();

        QCOMPARE(store_->listDeviceNames(), std::vector<std::string>{"Alpha"});
        DeviceProfile expected;
        expected.ACSPort = "9000";
        expected.ACSPath = "/acs";
        expected.CPEAddress = address.toStdString();
        expected.CPEPort = port.toStdString();
        expected.CPEPath = path.toStdString();
        expected.ReportedConnectionRequestURL = url.toStdString();
        expected.DataModelRoot = "Device.";
        expected.DeviceIdentity = "00D09E-VDSLGateway-ALPHA001";
        const DeviceProfile saved = store_->readDeviceProfile("Alpha");
        QCOMPARE(saved.CPEAddress, expected.CPEAddress);
        QCOMPARE(saved.CPEPort, expected.CPEPort);
        QCOMPARE(saved.CPEPath, expected.CPEPath);
        // The whole profile must match, so no field beyond those taken from the heard row was set.
        QVERIFY(saved == expected);
        // Only the https row raises a message box, from its first, portless OK.
        QCOMPARE(boxes_->texts(),
                 typedPort.isEmpty() ? QStringList() : QStringList{"Invalid CPE port number."});
        // The heard row now names the device that pinned it.
        QCOMPARE(HeardDeviceStore(*registry_).find("00D09E-VDSLGateway-ALPHA001")->pinnedBy,
                 std::string("Alpha"));
        // The window now shows the identity of the device just added.
        QCOMPARE(window.deviceIdentity(), QStringLiteral("00D09E-VDSLGateway-ALPHA001"));
    }

    // The stored identity is shown; Forget empties it, and OK stores that.
    void forgetEmptiesTheStoredIdentity() {
        DeviceProfile router;
        router.ACSPort = "8080";
        router.CPEPort = "7547";
        router.CPEAddress = "192.0.2.7";
        router.DeviceIdentity = "00D09E-VDSLGateway-ALPHA001";
        store_->saveDeviceProfiles({{"Router", router}});
        DevicesDialog dialog(*store_, "192.0.2.1");
        dialog.show();
        select(dialog, QStringLiteral("Router"));
        QLineEdit* identity = test::Child<QLineEdit>(dialog, "deviceIdentityEdit");
        QCOMPARE(identity->text(), QStringLiteral("00D09E-VDSLGateway-ALPHA001"));
        test::Child<QPushButton>(dialog, "forgetIdentityButton")->click();
        // Forget only empties the field; nothing is stored until OK.
        QCOMPARE(identity->text(), QString());
        test::Child<QPushButton>(dialog, "okButton")->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        DeviceProfile forgotten = router;
        forgotten.DeviceIdentity.clear();
        // Every other field is saved unchanged.
        QVERIFY(store_->readDeviceProfile("Router") == forgotten);
    }

    // A typed identity is stored; one that cannot be is refused on OK with
    // the device named, and nothing is saved until it is put right.
    void typedIdentityIsCheckedOnOk() {
        DeviceProfile router;
        router.ACSPort = "8080";
        router.CPEPort = "7547";
        store_->saveDeviceProfiles({{"Other", router}, {"Router", router}});
        DevicesDialog dialog(*store_, "192.0.2.1");
        dialog.show();
        select(dialog, QStringLiteral("Router"));
        QLineEdit* identity = test::Child<QLineEdit>(dialog, "deviceIdentityEdit");
        // The trailing blank makes this identity one that cannot be kept. Selecting Other next
        // shows that the check waits for OK rather than running when the selection leaves Router.
        identity->setText(QStringLiteral("00D09E-VDSLGateway-ALPHA001 "));
        select(dialog, QStringLiteral("Other"));
        test::Child<QPushButton>(dialog, "okButton")->click();
        QVERIFY(dialog.result() != QDialog::Accepted);
        QCOMPARE(boxes_->texts(),
                 QStringList{"The device identity of \"Router\" cannot be kept: it begins or "
                             "ends with a blank."});
        // The refusal saved nothing, not even Router's other edits.
        QCOMPARE(store_->readDeviceProfile("Router").DeviceIdentity, std::string());
        // The device refused is shown again, its identity in hand.
        QCOMPARE(test::Child<QTreeWidget>(dialog, "devicesTree")->currentItem()->text(0),
                 QStringLiteral("Router"));
        // Focus goes to the identity field so it can be corrected at once.
        QCOMPARE(dialog.focusWidget(), identity);

        identity->setText(QStringLiteral("00D09E-VDSLGateway-ALPHA001"));
        test::Child<QPushButton>(dialog, "okButton")->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(store_->readDeviceProfile("Router").DeviceIdentity,
                 std::string("00D09E-VDSLGateway-ALPHA001"));
        // Other was never edited and keeps its empty identity.
        QCOMPARE(store_->readDeviceProfile("Other").DeviceIdentity, std::string());
    }

    // The window names the identity: the stored one for the selected device,
    // the one the last run acted on once a run has.
    void windowNamesTheIdentity() {
        DeviceProfile router;
        router.CPEPort = "7547";
        router.DeviceIdentity = "00D09E-VDSLGateway-ALPHA001";
        DeviceProfile fresh;
        fresh.CPEPort = "7547";
        // Fresh has no stored identity, which the selector's tooltip reports as not pinned yet.
        store_->saveDeviceProfiles({{"Fresh", fresh}, {"Router", router}});
        MainWindow window(*app_);
        InstallDevicesDialog(window, *store_);
        window.setDeviceNames(store_->listDeviceNames());
        QComboBox* selector = test::Child<QComboBox>(window, "deviceCombo");
        QVERIFY(window.selectDevice(QStringLiteral("Router")));
        QCOMPARE(selector->toolTip(),
                 QStringLiteral("Device identity: 00D09E-VDSLGateway-ALPHA001"));
        QVERIFY(window.selectDevice(QStringLiteral("Fresh")));
        QVERIFY(selector->toolTip().startsWith(QStringLiteral("Device identity: not pinned yet")));

        // A run on "Fresh" served a device: the outcome and both tooltips name it.
        window.setRunnerFactory([]() -> std::shared_ptr<OperationRunner> {
            auto runner = std::make_shared<test::FakeRunner>();
            RunResult result;
            result.outcome = RunOutcome::Completed;
            result.kind = RunKind::Success;
            result.deviceIdentity = "00D09E-FiberGateway-BETA002";
            runner->setResult(result);
            return runner;
        });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        OperationRequest read;
        read.caption = "Device Info";
        read.parameterPath = "InternetGatewayDevice.DeviceInfo.";
        // After the run, the result's identity names the device in the outcome line, in its
        // tooltip and in the selector's tooltip, although Fresh has none stored.
        window.runOperation(read);
        QVERIFY2(
            window.outcomeText().contains(QStringLiteral("device 00D09E-FiberGateway-BETA002")),
            qPrintable(window.outcomeText()));
        QVERIFY(test::Child<QLabel>(window, "outcomeLine")
                    ->toolTip()
                    .contains(QStringLiteral("Device identity: 00D09E-FiberGateway-BETA002")));
        QCOMPARE(selector->toolTip(),
                 QStringLiteral("Device identity: 00D09E-FiberGateway-BETA002"));
    }
};

// The moc include supplies the meta-object code for the Q_OBJECT class declared in this file.
QTEST_MAIN(HeardDevicesTest)
#include "heard_devices_test.moc"
