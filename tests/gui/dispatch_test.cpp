/*
 * Checks what a click on each entry of the main window's tree starts: a parameter read, a
 * statistics collection, an RPC-methods request, a device action after a Yes/No/Cancel question,
 * or one of the operation dialogs. The window is built once for the whole run, with hooks that
 * record each request and dialog instead of running it. A message-box recorder is made fresh for
 * every test and scripts the answer to the question. Each data row names a tree entry and gives
 * the expected question, request and dialog. The test then checks both what was dispatched and
 * whether the earlier results were cleared.
 */
#include <QComboBox>
#include <QTreeWidget>
#include <QtTest>
#include <memory>
#include <optional>

#include "gui/main/HalyardApplication.h"
#include "gui/main/MainWindow.h"
#include "gui/main/ResultsModel.h"
#include "gui/main/ResultsView.h"
#include "helpers/MessageBoxRecorder.h"
#include "helpers/TestEnvironment.h"
#include "helpers/TreeLeaf.h"

using namespace halyard;
using Dialog = MainWindow::OperationDialog;

// Registers the optional request as a metatype so a QTest data column can hold it, with an empty
// optional meaning that nothing may be dispatched.
Q_DECLARE_METATYPE(std::optional<halyard::OperationRequest>)

namespace {

// The default categories and the views are built-in: they follow a TR-181 device.
OperationRequest Read(const char* path) {
    OperationRequest r;
    r.caption = "Wait while retrieving CPE Parameters...";
    r.parameterPath = path;
    // Built-in marks a request made from one of the defaults; the category test expects a stored
    // path different from the default to come out with this flag unset.
    r.builtIn = true;
    return r;
}

// The filter is a '|'-separated list of name fragments, passed through exactly as given, so each
// row must match the window's own filter string.
OperationRequest Stats(const char* path, const char* filter) {
    OperationRequest r;
    r.caption = "Wait while collecting CPE statistics...";
    r.parameterPath = path;
    r.resultFilter = filter;
    r.builtIn = true;
    return r;
}

QString Describe(const OperationRequest& r) {
    // Flattens all thirteen fields into one string, so a single QCOMPARE fails on any differing
    // field and prints both requests side by side. The nine-argument arg call fills %1 to %9, then
    // each chained arg fills the lowest placeholder still open, %10 to %13 in turn.
    return QStringLiteral("{%1|%2|%3|%4|%5|%6|%7|%8|%9|%10|%11|%12|%13}")
        .arg(QString::fromStdString(r.caption), QString::fromStdString(r.parameterPath),
             QString::fromStdString(r.resultFilter), QString::fromStdString(r.setName),
             QString::fromStdString(r.setType), QString::fromStdString(r.setValue),
             QString::fromStdString(r.pingRequest), QString::fromStdString(r.downloadRequest),
             QString::fromStdString(r.uploadRequest))
        .arg(r.factoryReset)
        .arg(r.reboot)
        .arg(r.builtIn ? QStringLiteral("built-in") : QStringLiteral("as stored"))
        .arg(r.getRpcMethods);
}

}  // namespace

// Owns one window and application for every test, and collects in lists whatever the window would
// have run or opened.
class DispatchTest : public QObject {
    Q_OBJECT

  private:
    // Held until the test object itself goes away, so it outlives the window and the application
    // that are reset in cleanupTestCase.
    std::unique_ptr<test::TestEnvironment> env_;
    std::unique_ptr<HalyardApplication> app_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<test::MessageBoxRecorder> boxes_;
    // Filled by the run hook instead of a real run, and emptied before each test, so a count of 1
    // means exactly one dispatch by that test.
    QList<OperationRequest> requests_;
    QList<Dialog> dialogs_;

    // An empty parent matches a top-level item by its own text, which lets the data rows click the
    // three branch roots. Otherwise a leaf is looked for only under the root with the parent's
    // text, and nullptr comes back when nothing matches.
    QTreeWidgetItem* find(const QString& parent, const QString& text) {
        for (int i = 0; i < window_->tree()->topLevelItemCount(); ++i) {
            QTreeWidgetItem* root = window_->tree()->topLevelItem(i);
            if (parent.isEmpty() && root->text(0) == text) return root;
            if (root->text(0) != parent) continue;
            if (QTreeWidgetItem* leaf = test::Leaf(root, text)) return leaf;
        }
        return nullptr;
    }

    // Rows and a sort arrow from an earlier operation, which only a run that
    // really starts clears.
    void leaveEarlierResults() {
        // Goes into the application's result store. The model only sees the new row after the
        // refresh that follows.
        app_->results().appendRow("InternetGatewayDevice.DeviceInfo.Manufacturer", "Corvane");
        window_->resultsModel()->refresh();
        window_->resultsView()->setSortArrow(0, true);
    }

  private slots:
    void initTestCase() {
        env_ = std::make_unique<test::TestEnvironment>();
        app_ = std::make_unique<HalyardApplication>();
        // The window holds the application by reference, which is why cleanupTestCase resets the
        // window before the application.
        window_ = std::make_unique<MainWindow>(*app_);
        // The single device name is what the confirmation text ends with, after ": ".
        window_->setDeviceNames({"gateway"});
        // Both hooks replace the real run and the real dialog, so no device is contacted and no
        // modal dialog blocks the test.
        window_->setRunOperationHook([this](const OperationRequest& r) { requests_.append(r); });
        window_->setOperationDialogHook([this](Dialog d) { dialogs_.append(d); });
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    void init() {
        // A new recorder per test means no unused scripted answer or recorded box carries over
        // into the next row.
        boxes_ = std::make_unique<test::MessageBoxRecorder>();
        requests_.clear();
        dialogs_.clear();
    }

    void cleanup() { boxes_.reset(); }

    void cleanupTestCase() {
        window_.reset();
        app_.reset();
    }

    void click_data() {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("item");
        // NoButton means no answer is scripted. Those rows also expect no question, so nothing
        // needs to be answered.
        QTest::addColumn<int>("answer");  // the confirmation's answer, if one is asked
        QTest::addColumn<bool>("confirmation");
        QTest::addColumn<std::optional<OperationRequest>>("request");
        // Otherwise the int value of the expected Dialog enumerator.
        QTest::addColumn<int>("dialog");  // -1: none

        const std::optional<OperationRequest> none;
        const QString params = QStringLiteral("Get/Set Parameters");
        const QString stats = QStringLiteral("View Statistics");
        const QString actions = QStringLiteral("Perform Actions");
        const int noAnswer = QMessageBox::NoButton;

        const struct {
            const char* name;
            const char* path;
        } categories[] = {
            {"Device Info", "InternetGatewayDevice.DeviceInfo."},
            {"Device Config", "InternetGatewayDevice.DeviceConfig."},
            {"Management Server", "InternetGatewayDevice.ManagementServer."},
            {"Time", "InternetGatewayDevice.Time."},
            {"Services", "InternetGatewayDevice.Services."},
            {"User Interface", "InternetGatewayDevice.UserInterface."},
            {"Layer3 Forwarding", "InternetGatewayDevice.Layer3Forwarding."},
            {"Layer2 Bridging", "InternetGatewayDevice.Layer2Bridging."},
            {"Queue Management", "InternetGatewayDevice.QueueManagement."},
            {"LAN Config Security", "InternetGatewayDevice.LANConfigSecurity."},
            {"LAN Device", "InternetGatewayDevice.LANDevice."},
            {"WAN Device", "InternetGatewayDevice.WANDevice."},
        };
        // Every default category expects only a read of its path with the fixed caption. There is
        // no question, filter or dialog.
        for (const auto& c : categories) {
            QTest::newRow(c.name) << params << c.name << noAnswer << false
                                  << std::optional(Read(c.path)) << -1;
        }

        // Rows that open a dialog expect no request, since the request only comes from the dialog
        // itself, which the hook swallows here.
        QTest::newRow("Ping Statistics")
            << stats << "Ping Statistics" << noAnswer << false << none << int(Dialog::Ping);
        QTest::newRow("Trace Route")
            << stats << "Trace Route" << noAnswer << false << none << int(Dialog::TraceRoute);
        QTest::newRow("Supported Methods") << actions << "Supported Methods" << noAnswer << false
                                           << std::optional(MakeRpcMethodsRequest()) << -1;
        QTest::newRow("Hosts Statistics")
            << stats << "Hosts Statistics" << noAnswer << false
            << std::optional(Stats("InternetGatewayDevice.LANDevice.1.Hosts.",
                                   ".IPAddress|.MACAddress|.HostName"))
            << -1;
        QTest::newRow("Ethernet Statistics")
            << stats << "Ethernet Statistics" << noAnswer << false
            << std::optional(Stats("InternetGatewayDevice.LANDevice.1.LANEthernetInterfaceConfig.",
                                   ".Status|.Bytes|.Packets"))
            << -1;
        QTest::newRow("WLAN Statistics")
            << stats << "WLAN Statistics" << noAnswer << false
            << std::optional(Stats("InternetGatewayDevice.LANDevice.1.WLANConfiguration.1.",
                                   ".Total|.AssociatedDeviceMACAddress"))
            << -1;
        QTest::newRow("WAN Statistics")
            << stats << "WAN Statistics" << noAnswer << false
            << std::optional(Stats("InternetGatewayDevice.WANDevice.1.WANCommonInterfaceConfig.",
                                   ".WANAccess|.LAYER|.Physical|.Total"))
            << -1;
        QTest::newRow("DSL Statistics")
            << stats << "DSL Statistics" << noAnswer << false
            << std::optional(
                   Stats("InternetGatewayDevice.WANDevice.1.WANDSLInterfaceConfig.",
                         ".Status|.Modulation|.Line|.Total.Interleave|.Upstream|.Downstream"))
            << -1;

        QTest::newRow("Download To Device") << actions << "Download To Device" << noAnswer << false
                                            << none << int(Dialog::Download);
        QTest::newRow("Upload From Device")
            << actions << "Upload From Device" << noAnswer << false << none << int(Dialog::Upload);

        // These two requests leave builtIn as it is and set only the caption and one action flag.
        // Describe compares every field, so the dispatched request must match that exactly.
        OperationRequest reset;
        reset.caption = "Wait while performing CPE factory reset...";
        reset.factoryReset = 1;
        OperationRequest reboot;
        reboot.caption = "Wait while performing CPE reboot...";
        reboot.reboot = 1;
        QTest::newRow("Factory Reset, Yes") << actions << "Factory Reset" << int(QMessageBox::Yes)
                                            << true << std::optional(reset) << -1;
        // No and Cancel both expect the question to be shown but nothing to be sent, and the
        // earlier results to stay untouched.
        QTest::newRow("Factory Reset, No")
            << actions << "Factory Reset" << int(QMessageBox::No) << true << none << -1;
        QTest::newRow("Factory Reset, Cancel")
            << actions << "Factory Reset" << int(QMessageBox::Cancel) << true << none << -1;
        QTest::newRow("Reboot, Yes")
            << actions << "Reboot" << int(QMessageBox::Yes) << true << std::optional(reboot) << -1;
        QTest::newRow("Reboot, No")
            << actions << "Reboot" << int(QMessageBox::No) << true << none << -1;
        QTest::newRow("Reboot, Cancel")
            << actions << "Reboot" << int(QMessageBox::Cancel) << true << none << -1;

        // Clicking a branch root is not an operation. The empty-space row below passes a null item
        // to the handler.
        QTest::newRow("root Get/Set Parameters")
            << QString() << params << noAnswer << false << none << -1;
        QTest::newRow("root View Statistics")
            << QString() << stats << noAnswer << false << none << -1;
        QTest::newRow("root Perform Actions")
            << QString() << actions << noAnswer << false << none << -1;
        QTest::newRow("empty space") << QString() << QString() << noAnswer << false << none << -1;
    }

    void click() {
        QFETCH(QString, parent);
        QFETCH(QString, item);
        QFETCH(int, answer);
        QFETCH(bool, confirmation);
        QFETCH(std::optional<OperationRequest>, request);
        QFETCH(int, dialog);

        // An empty item name stands for a click on empty space, so the handler gets nullptr. Any
        // named item must exist, or the row fails at once instead of testing a null click.
        QTreeWidgetItem* target = item.isEmpty() ? nullptr : find(parent, item);
        QVERIFY(item.isEmpty() || target);
        // The answer must be queued before the click, because the question is asked inside
        // handleTreeClick.
        if (answer != QMessageBox::NoButton) {
            boxes_->setNextAnswer(static_cast<QMessageBox::StandardButton>(answer));
        }
        QTreeWidgetItem* highlightBefore = window_->highlightedItem();
        // Called on every row, and a row that runs nothing keeps the old rows. rowsBefore can
        // therefore be above 1, so the checks compare against it rather than a fixed count.
        leaveEarlierResults();
        const int rowsBefore = window_->resultsModel()->rowCount();

        window_->handleTreeClick(target);

        // A dialog not answered, a No or a branch leaves the list as it was.
        const bool ran = request.has_value();
        // For example, "Reboot, Yes" must leave 0 rows, no sort arrow (-1) and the reboot leaf
        // highlighted. "Reboot, No" keeps every row, the arrow on column 0 and the previous
        // highlight.
        QCOMPARE(window_->resultsModel()->rowCount(), ran ? 0 : rowsBefore);
        // Checked in both places: the application's store and the window's model must agree after
        // the click.
        QCOMPARE(app_->results().rowCount(), ran ? 0u : std::size_t(rowsBefore));
        QCOMPARE(window_->resultsView()->sortArrowColumn(), ran ? -1 : 0);
        QCOMPARE(window_->highlightedItem(), ran ? target : highlightBefore);

        const auto shown = boxes_->boxes();
        if (confirmation) {
            QCOMPARE(shown.size(), 1);
            // The question names the action and the device it goes to.
            QCOMPARE(shown[0].text,
                     QStringLiteral("Are you sure you want to perform the selected action?\n\n") +
                         item + QStringLiteral(": gateway"));
            QCOMPARE(shown[0].icon, QMessageBox::Question);
            QCOMPARE(shown[0].buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            QCOMPARE(shown[0].defaultButton, QMessageBox::No);
        } else {
            QCOMPARE(shown.size(), 0);
        }

        if (request) {
            QCOMPARE(requests_.size(), 1);
            QCOMPARE(Describe(requests_[0]), Describe(*request));
        } else {
            QCOMPARE(requests_.size(), 0);
        }

        if (dialog >= 0) {
            QCOMPARE(dialogs_.size(), 1);
            QCOMPARE(int(dialogs_[0]), dialog);
        } else {
            QCOMPARE(dialogs_.size(), 0);
        }
    }

    // A real mouse click on a leaf's row goes the same way.
    void mouseClickOnLeafDispatches() {
        QTreeWidgetItem* info = find(QStringLiteral("Get/Set Parameters"), "Device Info");
        QTreeWidget* tree = window_->tree();
        // Scrolled into view first so visualItemRect gives a row inside the viewport where the
        // click lands.
        tree->scrollToItem(info);
        const QRect row = tree->visualItemRect(info);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, row.center());
        // Only one request may come from one click, and it must carry the Device Info path. The
        // other request fields are already covered by click.
        QCOMPARE(requests_.size(), 1);
        QCOMPARE(requests_[0].parameterPath, std::string("InternetGatewayDevice.DeviceInfo."));
        QCOMPARE(window_->highlightedItem(), info);
    }

    void categoryPathsDecideThePath() {
        QTreeWidgetItem* time = find(QStringLiteral("Get/Set Parameters"), "Time");
        // A copy, restored before the first check, because a failing QCOMPARE returns at once and
        // would otherwise leave later tests with the altered map.
        auto saved = window_->categoryPaths();

        // A stored path that already ends with a dot gets a second one.
        window_->categoryPaths()["Time"] = "InternetGatewayDevice.Time.";
        window_->handleTreeClick(time);
        // A display name missing from the map starts nothing and keeps the list.
        window_->categoryPaths().erase("Time");
        leaveEarlierResults();
        window_->handleTreeClick(time);
        // The first click ran and cleared the results, so the single row here is the one just
        // added, and it shows the second click left it alone.
        QCOMPARE(window_->resultsModel()->rowCount(), 1);
        // Emptied by hand because nothing ran to clear it, so later tests start with no rows.
        app_->results().clear();
        window_->resultsModel()->refresh();

        window_->categoryPaths() = saved;
        // Only the first click produced a request. The click on the unmapped name added none.
        QCOMPARE(requests_.size(), 1);
        QCOMPARE(requests_[0].parameterPath, std::string("InternetGatewayDevice.Time.."));
        // Another path under a default's name is the operator's own: sent as stored.
        QVERIFY(!requests_[0].builtIn);
        QCOMPARE(window_->resultsModel()->rowCount(), 0);
    }

    void highlightMovesToTheNextLeaf() {
        QTreeWidgetItem* hosts = find(QStringLiteral("View Statistics"), "Hosts Statistics");
        QTreeWidgetItem* wan = find(QStringLiteral("View Statistics"), "WAN Statistics");
        window_->handleTreeClick(hosts);
        // A highlight shows as a non-default background brush on column 0. Moving it to another
        // leaf must reset the old leaf's brush to the default.
        QVERIFY(hosts->background(0) != QBrush());
        window_->handleTreeClick(wan);
        QCOMPARE(window_->highlightedItem(), wan);
        QCOMPARE(hosts->background(0), QBrush());
        QVERIFY(wan->background(0) != QBrush());
    }
};

QTEST_MAIN(DispatchTest)
#include "dispatch_test.moc"
