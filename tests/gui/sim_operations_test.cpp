// The dialogs and the value editor driven against halyard-cpe-sim in-process:
// the request goes through the real operation run, and the result rows end up
// in the main window's results list.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <memory>
#include <optional>

#include "gui/main/HalyardApplication.h"
#include "gui/main/MainWindow.h"
#include "gui/main/ResultsMenu.h"
#include "gui/main/ResultsModel.h"
#include "gui/main/ResultsView.h"
#include "gui/operations/DownloadDialog.h"
#include "gui/operations/OperationDialogs.h"
#include "gui/operations/ParameterEditor.h"
#include "gui/operations/ParameterPropertiesSheet.h"
#include "gui/operations/PingDialog.h"
#include "gui/operations/RunnerReaper.h"
#include "gui/operations/SetValuesDialog.h"
#include "gui/operations/TraceRouteDialog.h"
#include "gui/operations/UploadDialog.h"
#include "gui/operations/WaitDialog.h"
#include "helpers/Child.h"
#include "helpers/FileServer.h"
#include "helpers/MessageBoxRecorder.h"
#include "helpers/TestEnvironment.h"
#include "helpers/TreeLeaf.h"
#include "session/OperationRun.h"
#include "sim/CpeSimulator.h"
#include "store/DeviceProfile.h"

using namespace halyard;

// One simulator, application, window and results menu are built in initTestCase and shared by all
// test functions, which reach the simulator only through real operation runs.
class SimOperationsTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<test::TestEnvironment> env_;
    std::unique_ptr<HalyardApplication> app_;
    std::unique_ptr<MainWindow> window_;
    // Collects the message boxes shown, with their texts. setNextAnswer gives the reply for the
    // next box, and cleanup empties it after each test.
    std::unique_ptr<test::MessageBoxRecorder> boxes_;
    std::unique_ptr<CpeSimulator> sim_;
    // Created in initTestCase after the dialogs are installed; chooseOnRow opens it at a row's
    // position.
    ResultsMenu* menu_ = nullptr;
    DeviceProfile profile_;
    // Local file server used as the download source and the upload target. url() gives the address
    // typed into the dialogs, and requests() and received() show what reached it.
    test::FileServer files_;

    // Clicks a tree leaf and returns once the operation has ended. A run
    // that is still going after the deadline is stopped, so a failure never hangs.
    void click(QTreeWidgetItem* root, const QString& leaf) {
        QTimer deadline;
        deadline.setSingleShot(true);
        connect(&deadline, &QTimer::timeout, this, [this] {
            for (auto* wait : window_->findChildren<WaitDialog*>()) wait->stop();
        });
        deadline.start(30000);
        // The deadline's timeout can fire only inside the event loop the tree click runs until its
        // operation ends. If the timer is still active when the click returns, the run ended in
        // time; if the single-shot timer has gone inactive, it fired and the run was stopped.
        const bool ranOut = [&] {
            window_->handleTreeClick(test::Leaf(root, leaf));
            return !deadline.isActive();
        }();
        QVERIFY2(!ranOut, "the operation did not end in time");
        // Then the simulator gets up to 10 seconds to finish its own side of the session.
        QVERIFY(sim_->waitIdle(std::chrono::seconds(10)));
    }

    // Reads the application's result table by exact name, not the view. It gives nullopt when the
    // name is absent, so a comparison with the simulator's optional fails cleanly.
    std::optional<std::string> row(const std::string& name) {
        const auto index = app_->results().findRowExact(name);
        if (!index) return std::nullopt;
        return app_->results().row(*index).value;
    }

    // A right click on the row of this name, choosing the entry of this text
    // (in a submenu too); the run it starts has ended when this returns.
    void chooseOnRow(const QString& name, const QString& entry) {
        ResultsView* view = window_->resultsView();
        // The position in the shown names is used as the view row. indexOf's -1 fails the check
        // below, with the name printed.
        const int at = int(shownNames().indexOf(name));
        QVERIFY2(at >= 0, qPrintable(name));
        const QModelIndex index = view->model()->index(at, 0);
        // The row is scrolled into view first, so that visualRect gives a point inside the
        // viewport for placing the menu.
        view->scrollTo(index);
        bool found = false;
        // The hook picks the entry instead of a user. It walks the menu's actions and appends each
        // submenu's actions to the same list as it goes, and the loop bound grows with it, so
        // nested entries are reached in one pass. For example, two top entries, the second holding
        // three, grow to five, and the loop goes on to those three.
        ResultsMenu::setChooseHook([&](QMenu& menu) -> QAction* {
            QList<QAction*> actions = menu.actions();
            for (int i = 0; i < actions.size(); ++i) {
                if (actions[i]->menu()) actions += actions[i]->menu()->actions();
                if (actions[i]->text() == entry) {
                    found = true;
                    return actions[i];
                }
            }
            // nullptr when no action text matches, which leaves found false for the check below.
            return nullptr;
        });
        menu_->showAt(view->visualRect(index).center());
        // The hook is cleared right after showAt, so menus opened later in other tests are not
        // picked automatically.
        ResultsMenu::setChooseHook({});
        QVERIFY2(found, qPrintable(entry));
        QVERIFY(sim_->waitIdle(std::chrono::seconds(10)));
    }

    // Takes column 0 of every model row in model order, hidden rows included; the tests use these
    // positions as view rows.
    QStringList shownNames() const {
        QStringList names;
        ResultsModel* model = window_->resultsModel();
        for (int i = 0; i < model->rowCount(); ++i) names << model->index(i, 0).data().toString();
        return names;
    }

  private slots:
    void initTestCase() {
        env_ = std::make_unique<test::TestEnvironment>();
        app_ = std::make_unique<HalyardApplication>();
        boxes_ = std::make_unique<test::MessageBoxRecorder>();

        // Each run takes a port of the system's choosing, and the device is
        // pointed at it before the connection request goes out.
        SimOptions options;
        options.acsUrl = "http://127.0.0.1:0/acs/";
        options.listenPort = 0;
        options.crUsername = "cpe";
        options.crPassword = "secret";
        options.retryMinWaitSeconds = 0;  // a session ended on purpose stays ended
        // Discards the simulator's log lines.
        options.logSink = [](const std::string&) {};
        sim_ = std::make_unique<CpeSimulator>(options);
        std::string error;
        // start writes its failure text into error, which is printed if it fails.
        QVERIFY2(sim_->start(&error), error.c_str());

        // The profile points each run at the simulator's connection-request port on loopback, with
        // the same credentials given to the simulator as crUsername and crPassword. ACSPort 0
        // leaves the port to the system.
        profile_.ACSPort = "0";
        profile_.ACSPath = "/acs";
        profile_.CPEAddress = "127.0.0.1";
        profile_.CPEPort = std::to_string(sim_->connectionRequestPort());
        profile_.CPEPath = "/";
        profile_.CPEUsername = "cpe";
        profile_.CPEPassword = "secret";

        window_ = std::make_unique<MainWindow>(*app_);
        window_->setDeviceNames({"sim"});
        // Every operation gets a fresh OperationRun built from the application's logs, results and
        // parameter types, with this profile for any device name. The last callback gives the
        // simulator the port the run actually bound as its ACS URL.
        window_->setRunnerFactory([this] {
            OperationEnvironment env{
                app_->logs(),
                app_->results(),
                app_->parameterTypes(),
                [this](const std::string&) { return profile_; },
                [] { return std::string("http://127.0.0.1:1/"); },
                {},
                [this](std::uint16_t port) {
                    sim_->setAcsUrl("http://127.0.0.1:" + std::to_string(port) + "/acs/");
                }};
            OperationRunOptions runOptions{false, true};
            // Needed so that the profile's ACSPort of 0 is accepted.
            runOptions.acceptPortZero = true;
            return std::make_shared<OperationRun>(env, runOptions);
        });
        // The dialogs are installed before the results menu is made. Each test's Modal::set hook
        // fills and closes its dialog instead of waiting for input.
        InstallOperationDialogs(*window_, app_->parameterTypes());
        menu_ = new ResultsMenu(*window_, app_->parameterTypes());
    }

    // The window goes first, then joinAll waits for runs handed to the reaper, and only after that
    // is the simulator stopped.
    void cleanupTestCase() {
        window_.reset();
        RunnerReaper::instance().joinAll();
        if (sim_) sim_->stop();
    }

    // Every dialog hook is reset after each test, so a hook that captured a finished test's locals
    // by reference is never called again. boxes_ is emptied so each test sees only its own boxes.
    void cleanup() {
        PingDialog::Modal::set({});
        DownloadDialog::Modal::set({});
        UploadDialog::Modal::set({});
        ParameterPropertiesSheet::Modal::set({});
        TraceRouteDialog::Modal::set({});
        SetValuesDialog::Modal::set({});
        boxes_->clear();
    }

    // The simulator must have stored the typed host. The list must hold exactly the five result
    // fields, SuccessCount must match the simulator's own value, and no box may appear.
    void pingReadsTheDiagnosticResults() {
        PingDialog::Modal::set([](PingDialog& dialog) {
            QTest::keyClicks(test::Child<QLineEdit>(dialog, "hostEdit"),
                             QStringLiteral("192.0.2.7"));
            test::Child<QPushButton>(dialog, "okButton")->click();
            return dialog.result();
        });
        click(window_->statisticsRoot(), QStringLiteral("Ping Statistics"));
        QCOMPARE(sim_->parameterValue("InternetGatewayDevice.IPPingDiagnostics.Host"),
                 std::optional<std::string>("192.0.2.7"));
        const QStringList names = shownNames();
        for (const char* field : {"SuccessCount", "FailureCount", "AverageResponseTime",
                                  "MinimumResponseTime", "MaximumResponseTime"}) {
            const QString name =
                QStringLiteral("InternetGatewayDevice.IPPingDiagnostics.") + QLatin1String(field);
            QVERIFY2(names.contains(name), qPrintable(names.join(QLatin1Char(' '))));
        }
        QCOMPARE(names.size(), 5);
        QCOMPARE(row("InternetGatewayDevice.IPPingDiagnostics.SuccessCount"),
                 sim_->parameterValue("InternetGatewayDevice.IPPingDiagnostics.SuccessCount"));
        QCOMPARE(boxes_->texts(), QStringList());
    }

    void downloadFetchesTheFile() {
        // 70000 bytes, all 'f'. Size and content are checked separately, so a cut-off transfer
        // reports differently from altered bytes.
        const std::string firmware(70000, 'f');
        files_.serve("/files/fw.bin", firmware);
        DownloadDialog::Modal::set([this](DownloadDialog& dialog) {
            test::Child<QLineEdit>(dialog, "urlEdit")
                ->setText(QString::fromStdString(files_.url("/files/fw.bin")));
            test::Child<QPushButton>(dialog, "okButton")->click();
            return dialog.result();
        });
        // A firmware image is sent once the operator confirms it for the device.
        boxes_->setNextAnswer(QMessageBox::Yes);
        click(window_->actionsRoot(), QStringLiteral("Download To Device"));
        QCOMPARE(sim_->lastDownload().size(), firmware.size());
        QVERIFY(sim_->lastDownload() == firmware);
        // front() is the first request the server saw, which must be a GET of that path.
        QCOMPARE(files_.requests().front(), std::string("GET /files/fw.bin"));
        const QStringList names = shownNames();
        QVERIFY2(names.contains(QStringLiteral("InternetGatewayDevice.TransferComplete.StartTime")),
                 qPrintable(names.join(QLatin1Char(' '))));
        QVERIFY(
            names.contains(QStringLiteral("InternetGatewayDevice.TransferComplete.CompleteTime")));
        // CompleteTime must be 20 characters long. value_or gives a size of 0 when the row is
        // missing, so that case fails here too.
        QCOMPARE(row("InternetGatewayDevice.TransferComplete.CompleteTime").value_or("").size(),
                 std::size_t(20));
        // Other boxes, such as the confirmation, are allowed; only texts starting with Fault fail
        // the test.
        for (const QString& text : boxes_->texts())
            QVERIFY2(!text.startsWith("Fault"), qPrintable(text));
    }

    void uploadSendsTheConfiguration() {
        UploadDialog::Modal::set([this](UploadDialog& dialog) {
            test::Child<QLineEdit>(dialog, "urlEdit")
                ->setText(QString::fromStdString(files_.url("/up/config.csv")));
            test::Child<QPushButton>(dialog, "okButton")->click();
            return dialog.result();
        });
        click(window_->actionsRoot(), QStringLiteral("Upload From Device"));
        // received() gives what the device sent to that path. Only the first 200 characters are
        // printed if ModelName is missing.
        const std::string uploaded = files_.received("/up/config.csv");
        QVERIFY2(uploaded.find("InternetGatewayDevice.DeviceInfo.ModelName") != std::string::npos,
                 uploaded.substr(0, 200).c_str());
        const QStringList names = shownNames();
        QVERIFY2(
            names.contains(QStringLiteral("InternetGatewayDevice.TransferComplete.CompleteTime")),
            qPrintable(names.join(QLatin1Char(' '))));
        for (const QString& text : boxes_->texts())
            QVERIFY2(!text.startsWith("Fault"), qPrintable(text));
    }

    // "Add instance" on the port mapping table adds one, reads the branch
    // again and tells the number; "Delete instance" asks, naming it, then
    // removes it.
    void instancesAreAddedAndDeletedFromTheList() {
        // The object path ends with a dot, and an instance is that path plus its number and a dot,
        // as in the 1. checked below.
        const QString table = QStringLiteral(
            "InternetGatewayDevice.WANDevice.1.WANConnectionDevice.1.WANIPConnection.1."
            "PortMapping.");
        // Reading WAN Device first fills the list, so that the table's row exists to be
        // right-clicked.
        click(window_->parametersRoot(), QStringLiteral("WAN Device"));
        chooseOnRow(table, QStringLiteral("Add instance"));
        const QString added =
            QStringLiteral("Success: Added instance 1: ") + table + QStringLiteral("1.");
        // The outcome line tells it too, with the device that answered and its
        // data model.
        const auto info = [this](const char* name) {
            return QString::fromStdString(
                sim_->parameterValue(std::string("InternetGatewayDevice.DeviceInfo.") + name)
                    .value_or("?"));
        };
        // Built from three DeviceInfo values read from the simulator and joined by hyphens, with ?
        // for any it lacks, so the expected text follows the simulator.
        const QString identity = info("ManufacturerOUI") + QLatin1Char('-') + info("ProductClass") +
                                 QLatin1Char('-') + info("SerialNumber");
        QCOMPARE(window_->outcomeText(),
                 added + QStringLiteral(" \u00b7 device ") + identity +
                     QStringLiteral(" \u00b7 data model InternetGatewayDevice."));
        QCOMPARE(window_->deviceIdentity(), identity);
        QVERIFY2(shownNames().contains(table + QStringLiteral("1.")),
                 qPrintable(shownNames().join(QLatin1Char(' '))));
        QVERIFY(shownNames().contains(table + QStringLiteral("1.PortMappingProtocol")));
        // Exactly one box, holding the same success text that starts the outcome line.
        QCOMPARE(boxes_->texts(), QStringList{added});

        boxes_->clear();
        // Yes answers the confirmation that Delete instance raises.
        boxes_->setNextAnswer(QMessageBox::Yes);
        chooseOnRow(table + QStringLiteral("1."), QStringLiteral("Delete instance"));
        QVERIFY(boxes_->texts().first().contains(table + QStringLiteral("1.")));
        QVERIFY(boxes_->texts().first().contains(QStringLiteral("\"sim\"")));
        // The confirmation's default button is No, so accepting it without choosing does not
        // delete.
        QCOMPARE(boxes_->boxes().first().defaultButton, QMessageBox::No);
        // The instance row is gone while the table's own row remains.
        QVERIFY(!shownNames().contains(table + QStringLiteral("1.")));
        QVERIFY(shownNames().contains(table));
    }

    // A read with attributes shows the Notification column, its access list
    // in the tooltip; setting a parameter's notification reads back.
    void notificationIsShownAndSet() {
        const QString name = QStringLiteral("InternetGatewayDevice.ManagementServer.URL");
        window_->readWithAttributes(
            test::Leaf(window_->parametersRoot(), QStringLiteral("Management Server")));
        QVERIFY(sim_->waitIdle(std::chrono::seconds(10)));
        ResultsModel* model = window_->resultsModel();
        // There are three columns only after a read with attributes, and the third is headed
        // Notification.
        QCOMPARE(model->columnCount(), 3);
        QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Notification"));
        const int row = int(shownNames().indexOf(name));
        QVERIFY(row >= 0);
        // Before the change, the URL's notification reads off.
        QCOMPARE(model->index(row, 2).data().toString(), QStringLiteral("off"));
        QVERIFY(model->index(row, 2)
                    .data(Qt::ToolTipRole)
                    .toString()
                    .startsWith(QStringLiteral("Access list: ")));

        // chooseOnRow's hook finds Active whether it sits in the top menu or in a submenu.
        chooseOnRow(name, QStringLiteral("Active"));
        QCOMPARE(boxes_->texts(),
                 QStringList{QStringLiteral("Success: Parameter attributes changed.")});
        // Reading again with attributes shows whether the device kept the new setting.
        window_->readWithAttributes(
            test::Leaf(window_->parametersRoot(), QStringLiteral("Management Server")));
        QVERIFY(sim_->waitIdle(std::chrono::seconds(10)));
        QCOMPARE(model->index(int(shownNames().indexOf(name)), 2).data().toString(),
                 QStringLiteral("active"));

        // A plain read goes back to two columns.
        click(window_->parametersRoot(), QStringLiteral("Management Server"));
        // Also shows that columnCount follows the kind of the last read.
        QCOMPARE(model->columnCount(), 2);
    }

    // Writable rows set in one request, which the device applies all or none.
    void selectedRowsAreSetTogether() {
        const QString interval =
            QStringLiteral("InternetGatewayDevice.ManagementServer.PeriodicInformInterval");
        const QString user = QStringLiteral("InternetGatewayDevice.ManagementServer.Username");
        QStringList reopenedWith;
        // Each call reads Management Server again, adds both rows to the selection and opens Set
        // selected from the user row. The hook puts first into the interval row and second into
        // every other row, and the call returns the names it saw. If the dialog opens a second
        // time within the same call, seen is no longer empty, so the hook records the reopened
        // values and rejects.
        const auto setBoth = [&](const QString& first, const QString& second) {
            click(window_->parametersRoot(), QStringLiteral("Management Server"));
            ResultsView* view = window_->resultsView();
            for (const QString& name : {interval, user}) {
                // Select adds to the existing selection instead of replacing it, so both rows end
                // up selected.
                view->selectionModel()->select(
                    view->model()->index(int(shownNames().indexOf(name)), 0),
                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
            }
            QStringList seen;
            // Cleared on every call, so the first call's reopen record cannot leak into the
            // second.
            reopenedWith.clear();
            SetValuesDialog::Modal::set([&](SetValuesDialog& dialog) {
                QTableWidget* table = test::Child<QTableWidget>(dialog, "valuesTable");
                if (!seen.isEmpty()) {
                    // Opened again after a fault: the values as typed, to correct.
                    for (int i = 0; i < table->rowCount(); ++i) {
                        reopenedWith << table->item(i, 1)->text();
                    }
                    dialog.reject();
                    return dialog.result();
                }
                for (int i = 0; i < table->rowCount(); ++i) {
                    seen << table->item(i, 0)->text();
                    table->item(i, 1)->setText(table->item(i, 0)->text() == interval ? first
                                                                                     : second);
                }
                dialog.accept();
                return dialog.result();
            });
            chooseOnRow(user, QStringLiteral("Set selected..."));
            return seen;
        };
        // Two names seen means both selected rows reached the dialog.
        QCOMPARE(setBoth(QStringLiteral("600"), QStringLiteral("ops")).size(), 2);
        QCOMPARE(sim_->parameterValue(interval.toStdString()), std::optional<std::string>("600"));
        QCOMPARE(sim_->parameterValue(user.toStdString()), std::optional<std::string>("ops"));
        QCOMPARE(boxes_->texts(), QStringList());
        QVERIFY(reopenedWith.isEmpty());  // taken: not opened again

        // One value the device refuses: neither is applied, and the fault names it.
        setBoth(QStringLiteral("soon"), QStringLiteral("other"));
        // The user row still reads ops from the first call, showing that other was not applied
        // either.
        QCOMPARE(sim_->parameterValue(user.toStdString()), std::optional<std::string>("ops"));
        QCOMPARE(boxes_->boxes().size(), 1);
        QVERIFY2(boxes_->texts().first().contains(interval), qPrintable(boxes_->texts().first()));
        QVERIFY(window_->outcomeText().startsWith(QStringLiteral("Fault")));
        // Sorted so the check does not depend on the row order in the dialog; both typed values
        // must come back.
        reopenedWith.sort();
        QCOMPARE(reopenedWith, (QStringList{"other", "soon"}));
    }

    void supportedMethodsAndTraceRoute() {
        // Supported Methods lists the device's method names as result rows.
        click(window_->actionsRoot(), QStringLiteral("Supported Methods"));
        const QStringList methods = shownNames();
        for (const char* method : {"GetParameterValues", "AddObject", "GetRPCMethods"}) {
            QVERIFY2(methods.contains(QLatin1String(method)), qPrintable(methods.join(' ')));
        }
        TraceRouteDialog::Modal::set([](TraceRouteDialog& dialog) {
            QTest::keyClicks(test::Child<QLineEdit>(dialog, "hostEdit"),
                             QStringLiteral("192.0.2.9"));
            test::Child<QPushButton>(dialog, "okButton")->click();
            return dialog.result();
        });
        // The typed host goes into the trace route request, and hop 1's host must appear among the
        // rows, with no box shown.
        click(window_->statisticsRoot(), QStringLiteral("Trace Route"));
        const QStringList hops = shownNames();
        QVERIFY2(hops.contains(QStringLiteral(
                     "InternetGatewayDevice.TraceRouteDiagnostics.RouteHops.1.HopHost")),
                 qPrintable(hops.join(' ')));
        QCOMPARE(boxes_->texts(), QStringList());
    }

    void editorChangesAValueThatReadsBack() {
        const std::string name = "InternetGatewayDevice.DeviceInfo.ProvisioningCode";
        click(window_->parametersRoot(), QStringLiteral("Device Info"));
        const auto index = app_->results().findRowExact(name);
        QVERIFY(index);
        QVERIFY(app_->results().row(*index).writable);
        // Both the writable flag and the recorded type come from the Device Info read just made.
        QCOMPARE(app_->parameterTypes().find(name), std::optional<std::string>("xsd:string"));

        ResultsView* view = window_->resultsView();
        // Uses the table index as the view row, which holds only while the view shows the table in
        // its own order.
        const QModelIndex shown = view->model()->index(int(*index), 0);
        view->selectionModel()->setCurrentIndex(
            shown, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        bool sent = false;
        ParameterPropertiesSheet::Modal::set([&](ParameterPropertiesSheet& sheet) {
            ParameterEditor* page = test::Child<ParameterEditor>(sheet, "parameterEditor");
            // QCOMPARE and QVERIFY return from the function they are in, so they sit in a lambda
            // that is called at once. A failure ends only that lambda, and the hook still closes
            // the sheet.
            [&] {
                QCOMPARE(test::Child<QPlainTextEdit>(*page, "nameEdit")
                             ->toPlainText()
                             .remove(QChar(0x200b)),
                         QString::fromStdString(name));
                QVERIFY(test::Child<QPushButton>(*page, "changeButton")->isEnabled());
            }();
            test::Child<QPlainTextEdit>(*page, "valueEdit")
                ->setPlainText(QStringLiteral("lab & <bench>"));
            QPushButton* change = test::Child<QPushButton>(*page, "changeButton");
            change->click();  // runs the whole session before it returns
            sent = true;
            test::Child<QPushButton>(sheet, "closeButton")->click();
            return sheet.result();
        });
        // The sheet opens from the view's double-click handling, and the hook runs inside this
        // emit, so sent is already set when it returns.
        emit view->doubleClicked(shown);
        QVERIFY(sent);
        QVERIFY(sim_->waitIdle(std::chrono::seconds(10)));
        QCOMPARE(sim_->parameterValue(name), std::optional<std::string>("lab & <bench>"));
        QCOMPARE(boxes_->texts(), QStringList());

        // A fresh read takes the value from the device again, not from the editor's copy.
        click(window_->parametersRoot(), QStringLiteral("Device Info"));
        QCOMPARE(row(name), std::optional<std::string>("lab & <bench>"));
    }
};

QTEST_MAIN(SimOperationsTest)
#include "sim_operations_test.moc"
