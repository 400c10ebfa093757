/*
 * Qt Test suite checking that rows in the results list stay tied to the device that read them.
 * Editing a row, setting values, changing notification, and adding or deleting an instance all go
 * to that device, and they reach nobody once another device has been chosen. The window gets a
 * runner factory that makes one FakeRunner per run and keeps it in runners_. A runner that reads a
 * path and is not refused answers with three rows through AnswerRead. Dialogs are answered through
 * their Modal hooks, message boxes through a recorder, and context menus through the ResultsMenu
 * choose hook. sent() then lists the started runs after a given index. One window serves every
 * test, so each test selects its device and reads again. The suite also covers the copy entries,
 * the menu bar and status bar, the Devices Heard entry, and that the list is emptied only when a
 * run really starts.
 */
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>
#include <vector>

#include "gui/main/HalyardApplication.h"
#include "gui/main/MainWindow.h"
#include "gui/main/ResultsMenu.h"
#include "gui/main/ResultsModel.h"
#include "gui/main/ResultsView.h"
#include "gui/operations/OperationDialogs.h"
#include "gui/operations/ParameterPropertiesSheet.h"
#include "gui/operations/PingDialog.h"
#include "gui/operations/SetValuesDialog.h"
#include "helpers/Child.h"
#include "helpers/FakeRunner.h"
#include "helpers/MessageBoxRecorder.h"
#include "helpers/TestEnvironment.h"
#include "helpers/TreeLeaf.h"

using namespace halyard;

namespace {

// These are the two device names the window is given in initTestCase; rowActions switches from the
// first to the second.
const QString kLab = QStringLiteral("Lab gateway");
const QString kBig = QStringLiteral("Big box");
const char* const kInterval = "InternetGatewayDevice.ManagementServer.PeriodicInformInterval";
// kHosts is the table row, where "Add instance" is chosen, and kHost is one instance row, where
// "Delete instance" is chosen.
const char* const kHosts = "InternetGatewayDevice.LANDevice.1.Hosts.Host.";
const char* const kHost = "InternetGatewayDevice.LANDevice.1.Hosts.Host.3.";

// The rows one device answers a read with: a writable value, a table and
// one of its instances.
void AnswerRead(ResultsTable& table) {
    // Each appended row is marked writable before the next one is added.
    table.setWritable(table.appendRow(kInterval, "300"));
    table.setWritable(table.appendRow(kHosts, ""));
    table.setWritable(table.appendRow(kHost, ""));
}

// What one run was: the device it went to and the names it carried.
struct Sent {
    QString device;
    QString what;
};

// Joins the request's set, add, delete, value, attribute and path fields into one string, so a
// test can check with contains() what a run carried. Fields that are empty add only their
// separators.
QString Describe(const test::FakeRunner& runner) {
    const OperationRequest r = runner.request();
    std::string what = r.setName + "=" + r.setValue + " " + r.addObjectPath + r.deleteObjectPath;
    for (const auto& v : r.setValues) what += " " + v.name + "=" + v.value;
    for (const auto& a : r.setAttributes) what += " " + a.name;
    return QString::fromStdString(what + " " + r.parameterPath);
}

}  // namespace

// Rows belong to the device and operation that produced them: whatever is
// done with a row goes to that device, never to one chosen since.
class RowDeviceTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<test::TestEnvironment> env_;
    std::unique_ptr<HalyardApplication> app_;
    std::unique_ptr<MainWindow> window_;
    ResultsMenu* menu_ = nullptr;
    std::unique_ptr<test::MessageBoxRecorder> boxes_;
    std::vector<std::shared_ptr<test::FakeRunner>> runners_;
    bool refuseNext_ = false;

    // Runners from index from onward that never started are skipped, so a refused or unstarted run
    // does not count as sent.
    std::vector<Sent> sent(std::size_t from) const {
        std::vector<Sent> out;
        for (std::size_t i = from; i < runners_.size(); ++i) {
            if (!runners_[i]->started()) continue;
            out.push_back(
                {QString::fromStdString(runners_[i]->deviceName()), Describe(*runners_[i])});
        }
        return out;
    }

    void readManagementServer() {
        window_->handleTreeClick(test::Leaf(window_->parametersRoot(), "Management Server"));
    }

    // Besides returning the row's centre, this makes the row current and selects it, which the
    // menu and the double-click act on. It returns (-1, -1) when the row is absent, for example
    // after a device switch has emptied the list.
    QPoint rowPoint(const char* name) const {
        ResultsView* view = window_->resultsView();
        for (int row = 0; row < window_->resultsModel()->rowCount(); ++row) {
            const QModelIndex index = window_->resultsModel()->index(row, 0);
            if (index.data().toString() == QLatin1String(name)) {
                view->selectionModel()->setCurrentIndex(
                    index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                return view->visualRect(index).center();
            }
        }
        return {-1, -1};  // no such row: nothing there to click
    }

    // A right click on the row, choosing the menu entry of this text.
    void chooseFromMenu(const char* row, const QString& entry) {
        // The hook picks the first action, searching submenus depth first, whose text equals
        // entry, in place of a user's choice.
        ResultsMenu::setChooseHook([entry](QMenu& menu) -> QAction* {
            // A std::function is used so that the lambda can call itself for nested menus.
            const std::function<QAction*(QMenu&)> find = [&](QMenu& in) -> QAction* {
                for (QAction* action : in.actions()) {
                    if (action->menu()) {
                        if (QAction* inner = find(*action->menu())) return inner;
                    }
                    if (action->text() == entry) return action;
                }
                return nullptr;
            };
            return find(menu);
        });
        menu_->showAt(rowPoint(row));
        // Clearing the hook afterwards keeps later menus from being answered with this test's
        // entry.
        ResultsMenu::setChooseHook({});
    }

  private slots:
    void initTestCase() {
        env_ = std::make_unique<test::TestEnvironment>();
        app_ = std::make_unique<HalyardApplication>();
        window_ = std::make_unique<MainWindow>(*app_);
        window_->setDeviceNames({kLab.toStdString(), kBig.toStdString()});
        ResultsTable* table = &app_->results();
        // Every run asks this factory for a new runner. refuseNext_ applies to one runner only and
        // is reset as soon as it has been read.
        window_->setRunnerFactory([this, table] {
            std::vector<test::FakeRunner::Step> steps{[table](test::FakeRunner& runner) {
                // A run refused at start reaches no device and reads nothing.
                if (!runner.startRefused() && !runner.request().parameterPath.empty()) {
                    AnswerRead(*table);
                }
            }};
            auto runner = std::make_shared<test::FakeRunner>(std::move(steps));
            if (refuseNext_) runner->refuseStart();
            refuseNext_ = false;
            // Every runner is kept, started or not, so sent() and runners_.back() can inspect runs
            // after they finish.
            runners_.push_back(runner);
            return runner;
        });
        InstallOperationDialogs(*window_, app_->parameterTypes());
        menu_ = new ResultsMenu(*window_, app_->parameterTypes());
        window_->resize(900, 600);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    // A new recorder for each test starts with no queued answers.
    void init() { boxes_ = std::make_unique<test::MessageBoxRecorder>(); }

    // Clearing the Modal hooks stops a hook that captured a finished test's locals by reference,
    // such as opened and title, from being called later.
    void cleanup() {
        boxes_.reset();
        ParameterPropertiesSheet::Modal::set({});
        SetValuesDialog::Modal::set({});
        PingDialog::Modal::set({});
    }

    void cleanupTestCase() {
        // The window is reset before the application it was built from.
        window_.reset();
        app_.reset();
    }

    // Read "Lab gateway", then act on a row with or without choosing "Big
    // box" first: the act reaches the lab gateway with its own row, or,
    // after the switch, nothing reaches anyone.
    void rowActions_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("switchDevice");
        QTest::addColumn<int>("runs");  // runs after the read; each to "Lab gateway"
        QTest::addColumn<QString>("carried");
        const struct {
            const char* action;
            int runs;  // a change of the objects reads the branch again
            const char* carried;
        } actions[] = {
            {"editor", 1, "4321"},          {"set selected", 1, "4321"},
            {"notification", 1, kInterval}, {"add instance", 2, kHosts},
            {"delete instance", 2, kHost},
        };
        // Every action gets two rows: one on the same device, expecting its runs and carried text,
        // and one after switching, expecting zero runs and no text.
        for (const auto& a : actions) {
            QTest::addRow("%s, same device", a.action) << QString::fromLatin1(a.action) << false
                                                       << a.runs << QString::fromLatin1(a.carried);
            QTest::addRow("%s, after switching", a.action)
                << QString::fromLatin1(a.action) << true << 0 << QString();
        }
    }

    void rowActions() {
        QFETCH(QString, action);
        QFETCH(bool, switchDevice);
        QFETCH(int, runs);
        QFETCH(QString, carried);

        QVERIFY(window_->selectDevice(kLab));
        readManagementServer();
        QCOMPARE(window_->resultsModel()->rowCount(), 3);
        QCOMPARE(window_->rowsDevice(), kLab);
        // Runners made up to and including the read come before this index, so sent(afterRead)
        // sees only what the action caused.
        const std::size_t afterRead = runners_.size();
        if (switchDevice) {
            auto* selector = test::Child<QComboBox>(*window_, "deviceCombo");
            // The switch goes through the device combo box, as a user would do it.
            selector->setCurrentIndex(selector->findText(kBig));
            QCOMPARE(window_->selectedDeviceName(), kBig);
            // The lab gateway's rows are gone with it.
            QCOMPARE(window_->resultsModel()->rowCount(), 0);
        }

        int opened = 0;
        QString title;
        if (action == QLatin1String("editor")) {
            ParameterPropertiesSheet::Modal::set([&](ParameterPropertiesSheet& sheet) {
                ++opened;
                title = sheet.windowTitle();
                test::Child<QPlainTextEdit>(sheet, "valueEdit")
                    ->setPlainText(QStringLiteral("4321"));
                test::Child<QPushButton>(sheet, "changeButton")->click();
                return int(QDialog::Rejected);
            });
            // After a switch the row is gone, so rowPoint returns -1 and no double-click is sent.
            // The editor therefore never opens.
            if (rowPoint(kInterval).x() >= 0) {
                ResultsView* view = window_->resultsView();
                emit view->doubleClicked(view->currentIndex());
            }
        } else if (action == QLatin1String("set selected")) {
            SetValuesDialog::Modal::set([&](SetValuesDialog& dialog) {
                ++opened;
                title = dialog.windowTitle();
                QAbstractItemModel* values =
                    dialog.findChild<QAbstractItemView*>("valuesTable")->model();
                // Column 1 of the dialog's first row gets the new value before OK is pressed.
                values->setData(values->index(0, 1), QStringLiteral("4321"));
                dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
                return dialog.result();
            });
            chooseFromMenu(kInterval, QStringLiteral("Set selected..."));
        } else if (action == QLatin1String("notification")) {
            chooseFromMenu(kInterval, QStringLiteral("Active"));
        } else if (action == QLatin1String("add instance")) {
            chooseFromMenu(kHosts, QStringLiteral("Add instance"));
        } else if (action == QLatin1String("delete instance")) {
            // The recorder answers the delete confirmation with Yes, so the deletion goes ahead.
            boxes_->setNextAnswer(QMessageBox::Yes);
            chooseFromMenu(kHost, QStringLiteral("Delete instance"));
        }

        const std::vector<Sent> went = sent(afterRead);
        QCOMPARE(int(went.size()), runs);
        for (const Sent& s : went) QCOMPARE(s.device, kLab);
        // Only the first run is checked for the carried text. The second run of add or delete is
        // the re-read of the branch.
        if (runs > 0) QVERIFY2(went[0].what.contains(carried), qPrintable(went[0].what));
        // A dialog that sends something names the device in its title.
        if (opened > 0) QVERIFY2(title.endsWith(kLab), qPrintable(title));
        // With the list emptied by the switch, no dialog may have opened at all.
        if (switchDevice) QCOMPARE(opened, 0);
    }

    // Copy name / value / row put the cells of the row clicked on the clipboard.
    void copyEntries() {
        QVERIFY(window_->selectDevice(kLab));
        readManagementServer();
        const struct {
            const char* entry;
            QString expected;
        } cases[] = {
            {"Copy name", QString::fromLatin1(kInterval)},
            {"Copy value", QStringLiteral("300")},
            {"Copy row", QString::fromLatin1(kInterval) + QStringLiteral("\t300")},
        };
        const std::size_t runsBefore = runners_.size();
        for (const auto& c : cases) {
            // The clipboard is cleared first, so text left over from the previous entry cannot
            // satisfy the check.
            QGuiApplication::clipboard()->clear();
            chooseFromMenu(kInterval, QString::fromLatin1(c.entry));
            QCOMPARE(QGuiApplication::clipboard()->text(), c.expected);
        }
        QCOMPARE(runners_.size(), runsBefore);  // nothing sent
    }

    // The menu bar holds the window's commands with their usual keys, the
    // tree's entries among them; the status bar names the device and tells
    // the last outcome.
    void menuBarAndStatusBar() {
        QVERIFY(window_->selectDevice(kLab));
        auto* bar = test::Child<QMenuBar>(*window_, "menuBar");
        QStringList menus;
        for (QAction* action : bar->actions()) menus << action->text();
        QCOMPARE(menus, (QStringList{"&File", "&Device", "&Operations", "&View", "&Help"}));
        QMap<QString, QKeySequence> keys;
        for (QAction* menu : bar->actions()) {
            // Shortcuts are collected by entry text across all menus, and a repeated text keeps
            // the last shortcut.
            for (QAction* action : menu->menu()->actions())
                keys[action->text()] = action->shortcut();
        }
        QCOMPARE(keys.value("&Export Results..."), QKeySequence(Qt::CTRL | Qt::Key_E));
        QCOMPARE(keys.value("&Print Results..."), QKeySequence(QKeySequence::Print));
        QCOMPARE(keys.value("&Quit"), QKeySequence(QKeySequence::Quit));
        QCOMPARE(keys.value("&Run Again"), QKeySequence(QKeySequence::Refresh));
        QCOMPARE(keys.value("&Find"), QKeySequence(QKeySequence::Find));
        QCOMPARE(keys.value("Halyard &Help"), QKeySequence(QKeySequence::HelpContents));
        QVERIFY(keys.contains("&Devices...") && keys.contains("&Logs...") &&
                keys.contains("&About Halyard"));

        // Operations > Get/Set Parameters > Management Server runs that read.
        QMenu* operations = bar->actions().at(2)->menu();
        // aboutToShow is emitted by hand, so whatever the menu does before it is shown runs
        // without actually opening it.
        emit operations->aboutToShow();
        QAction* read = nullptr;
        for (QAction* branch : operations->actions()) {
            if (branch->text() != QLatin1String("Get/Set Parameters")) continue;
            for (QAction* leaf : branch->menu()->actions()) {
                if (leaf->text() == QLatin1String("Management Server")) read = leaf;
            }
        }
        QVERIFY(read);
        const std::size_t runsBefore = runners_.size();
        read->trigger();
        QCOMPARE(runners_.size(), runsBefore + 1);
        // The new run reads the Management Server branch, and the fake runner answers with three
        // rows, which the outcome text below reports.
        QCOMPARE(runners_.back()->request().parameterPath,
                 std::string("InternetGatewayDevice.ManagementServer."));
        QCOMPARE(test::Child<QLabel>(*window_, "statusDevice")->text(),
                 QStringLiteral("Device: Lab gateway"));
        QVERIFY2(test::Child<QLabel>(*window_, "statusOutcome")
                     ->text()
                     .startsWith(QStringLiteral("Last outcome: Read 3 parameters")),
                 qPrintable(test::Child<QLabel>(*window_, "statusOutcome")->text()));
    }

    // Device > Devices Heard... shows once there is a table of devices heard
    // to open, and opens it; the status bar gives the device's stored address.
    void devicesHeardEntryAndAddress() {
        auto* bar = test::Child<QMenuBar>(*window_, "menuBar");
        QAction* heard = nullptr;
        for (QAction* action : bar->actions().at(1)->menu()->actions()) {
            if (action->text() == QLatin1String("Devices &Heard...")) heard = action;
        }
        QVERIFY(heard);
        // The entry is hidden while no hook is set, shown once one is set, and hidden again when
        // the hook is cleared.
        QVERIFY(!heard->isVisible());
        int opened = 0;
        window_->setHeardDevicesHook([&opened] { ++opened; });
        QVERIFY(heard->isVisible());
        heard->trigger();
        QCOMPARE(opened, 1);
        window_->setHeardDevicesHook({});
        QVERIFY(!heard->isVisible());

        // The lookup answers only for the lab gateway. For any other device it returns an empty
        // string, and the label then shows the name alone.
        window_->setStoredAddressLookup([](const QString& device) {
            return device == kLab ? QStringLiteral("192.0.2.1:7547") : QString();
        });
        QVERIFY(window_->selectDevice(kBig));
        QCOMPARE(test::Child<QLabel>(*window_, "statusDevice")->text(), "Device: " + kBig);
        QVERIFY(window_->selectDevice(kLab));
        QCOMPARE(test::Child<QLabel>(*window_, "statusDevice")->text(),
                 QStringLiteral("Device: Lab gateway at 192.0.2.1:7547"));
        window_->setStoredAddressLookup({});
        // After the lookup is cleared, refreshDeviceIdentity is called before the label is checked
        // again.
        window_->refreshDeviceIdentity();
        QCOMPARE(test::Child<QLabel>(*window_, "statusDevice")->text(),
                 QStringLiteral("Device: Lab gateway"));
    }

    // The list is emptied only when a run really starts: a dialog cancelled,
    // a No to Reboot and a run refused at start (the run lock held by another
    // run) leave the rows and their device as they were.
    void rowsStayUntilARunStarts() {
        QVERIFY(window_->selectDevice(kLab));
        readManagementServer();
        QCOMPARE(window_->resultsModel()->rowCount(), 3);

        // The Ping dialog is rejected, so no run starts and the three rows stay.
        PingDialog::Modal::set([](PingDialog&) { return int(QDialog::Rejected); });
        window_->handleTreeClick(test::Leaf(window_->statisticsRoot(), "Ping Statistics"));
        QCOMPARE(window_->resultsModel()->rowCount(), 3);

        // The recorder answers No to the Reboot question, so no reboot run is made.
        boxes_->setNextAnswer(QMessageBox::No);
        window_->handleTreeClick(test::Leaf(window_->actionsRoot(), "Reboot"));
        QCOMPARE(window_->resultsModel()->rowCount(), 3);

        // The next runner is made but refuses to start. Its request still records the Time path,
        // while the rows, their device and the highlighted tree item stay as they were.
        refuseNext_ = true;
        window_->handleTreeClick(test::Leaf(window_->parametersRoot(), "Time"));
        QCOMPARE(runners_.back()->request().parameterPath,
                 std::string("InternetGatewayDevice.Time."));
        QCOMPARE(window_->resultsModel()->rowCount(), 3);
        QCOMPARE(window_->rowsDevice(), kLab);
        QCOMPARE(window_->highlightedItem()->text(0), QStringLiteral("Management Server"));

        // A run that starts empties the list first, then shows its own rows.
        window_->handleTreeClick(test::Leaf(window_->parametersRoot(), "Time"));
        // The second Time run starts, so the list is emptied and AnswerRead's three rows fill it
        // again. The highlight then shows that these rows belong to Time.
        QCOMPARE(window_->resultsModel()->rowCount(), 3);
        QCOMPARE(window_->highlightedItem()->text(0), QStringLiteral("Time"));
    }
};

QTEST_MAIN(RowDeviceTest)
#include "row_device_test.moc"
