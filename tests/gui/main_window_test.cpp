/*
 * Qt Test checks of the main window and the pieces around it: the application's version and
 * folders, the operations tree, toolbar and Help menu, the About dialog, device choice, keys,
 * results search, the Escape prompt, column fitting, and kept window size. One HalyardApplication
 * is built in initTestCase and shared by every test, so tests that fill its results table clear it
 * again at their end. Runs, dialogs and external openers are replaced by hooks (run operation,
 * devices, logs, parameter editor, help and URL openers) so the window's reactions can be counted
 * without real effects. cleanup resets the help opener after each test.
 */
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

#include "gui/main/AboutDialog.h"
#include "gui/main/HalyardApplication.h"
#include "gui/main/HelpFile.h"
#include "gui/main/MainBanner.h"
#include "gui/main/MainWindow.h"
#include "gui/main/ResultsModel.h"
#include "gui/main/ResultsView.h"
#include "helpers/Child.h"
#include "helpers/MessageBoxRecorder.h"
#include "helpers/TestEnvironment.h"
#include "session/SessionLogs.h"
#include "store/SettingsRegistry.h"
#include "store/UiPreferences.h"

using namespace halyard;

class MainWindowTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<test::TestEnvironment> env_;
    // Built after env_, because the application's folders must fall under the environment's path,
    // as applicationObject checks.
    std::unique_ptr<HalyardApplication> app_;

    // Collects the column-0 text of each direct child in order; a leaf gives an empty list.
    static QStringList Children(QTreeWidgetItem* root) {
        QStringList texts;
        for (int i = 0; i < root->childCount(); ++i) texts << root->child(i)->text(0);
        return texts;
    }

  private slots:
    void initTestCase() {
        env_ = std::make_unique<test::TestEnvironment>();
        app_ = std::make_unique<HalyardApplication>();
    }

    // HelpFile's opener is static, and two tests set it with lambdas that capture locals;
    // resetting it keeps them from reaching later tests.
    void cleanup() { HelpFile::setOpenHook({}); }

    void applicationObject() {
        QCOMPARE(HalyardApplication::versionText(), QStringLiteral("2.2"));
        const auto state = env_->path() + QStringLiteral("/XDG_STATE_HOME/Corvane/Halyard");
        // Logs go under the environment's XDG_STATE_HOME subfolder, which must exist as a folder.
        QCOMPARE(QString::fromStdString(app_->logFolder().string()), state);
        QVERIFY(QFileInfo(state).isDir());
        // Masking with the group and other read bits must leave nothing, so only the owner can
        // read the log folder.
        QCOMPARE(QFileInfo(state).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
        QCOMPARE(QString::fromStdString(app_->settingsPath().string()),
                 env_->path() + QStringLiteral("/XDG_CONFIG_HOME/Corvane/Halyard/settings.sqlite"));
    }

    void windowAndTree() {
        MainWindow window(*app_);
        QCOMPARE(window.windowTitle(), QStringLiteral("Corvane Halyard"));

        // Three roots hold the operations; the lists below fix their order and names.
        QTreeWidget* tree = window.tree();
        QCOMPARE(tree->headerItem()->text(0), QStringLiteral("Operations"));
        QCOMPARE(tree->topLevelItemCount(), 3);
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Get/Set Parameters"));
        QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("View Statistics"));
        QCOMPARE(tree->topLevelItem(2)->text(0), QStringLiteral("Perform Actions"));
        QCOMPARE(
            Children(window.parametersRoot()),
            (QStringList{"Device Info", "Device Config", "Management Server", "Time", "Services",
                         "User Interface", "Layer3 Forwarding", "Layer2 Bridging",
                         "Queue Management", "LAN Config Security", "LAN Device", "WAN Device"}));
        QCOMPARE(Children(window.statisticsRoot()),
                 (QStringList{"Ping Statistics", "Trace Route", "Hosts Statistics",
                              "Ethernet Statistics", "WLAN Statistics", "WAN Statistics",
                              "DSL Statistics"}));
        QCOMPARE(Children(window.actionsRoot()),
                 (QStringList{"Download To Device", "Upload From Device", "Factory Reset", "Reboot",
                              "Supported Methods"}));
        // Parameters and statistics start open and actions closed.
        QVERIFY(window.parametersRoot()->isExpanded());
        QVERIFY(window.statisticsRoot()->isExpanded());
        QVERIFY(!window.actionsRoot()->isExpanded());
        // categoryPaths maps a shown category name to its data-model path.
        QCOMPARE(window.categoryPaths().at("Device Info"),
                 std::string("InternetGatewayDevice.DeviceInfo"));

        QAbstractItemModel* model = window.resultsView()->model();
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Value"));
        QCOMPARE(test::Child<QPushButton>(window, "exportButton")->text(),
                 QStringLiteral("Export Results"));
        QCOMPARE(test::Child<QPushButton>(window, "printButton")->text(),
                 QStringLiteral("Print Results"));
    }

    // With no browser to show it, Help says so and where the page is.
    void helpWithoutABrowserSaysSo() {
        // A hook returning false stands for a browser that could not be started.
        HelpFile::setOpenHook([](const QUrl&) { return false; });
        test::MessageBoxRecorder boxes;
        MainWindow window(*app_);
        window.openHelp();
        QCOMPARE(boxes.boxes().size(), 1);
        QCOMPARE(boxes.boxes()[0].icon, QMessageBox::Warning);
        // QVERIFY2 prints the actual text if the check fails.
        QVERIFY2(boxes.texts()[0].startsWith(QStringLiteral("No browser could be started")),
                 qPrintable(boxes.texts()[0]));
        // The warning names the folder holding the help page, so the user can open it by hand.
        QVERIFY(boxes.texts()[0].contains(HelpFile::defaultFolder()));
    }

    void toolbarAndHelpMenu() {
        MainWindow window(*app_);
        MainBanner* banner = test::Child<MainBanner>(window, "banner");
        // The banner keeps its fixed height.
        QCOMPARE(banner->height(), MainBanner::kHeight);
        QCOMPARE(test::Child<QToolButton>(*banner, "devicesButton")->text(),
                 QStringLiteral("Devices"));
        QCOMPARE(test::Child<QToolButton>(*banner, "logsButton")->text(), QStringLiteral("Logs"));
        QCOMPARE(test::Child<QToolButton>(*banner, "helpButton")->text(), QStringLiteral("Help"));
        QStringList entries;
        for (QAction* action : test::Child<QToolButton>(*banner, "helpButton")->menu()->actions()) {
            // Separators are recorded as "-" so the whole menu layout compares as one list.
            entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        QCOMPARE(entries, (QStringList{"Halyard Help...", "-", "About Halyard"}));

        int devices = 0;
        int logs = 0;
        // Each toolbar button must call only its own hook, exactly once.
        window.setDevicesDialogHook([&] { ++devices; });
        window.setLogsDialogHook([&] { ++logs; });
        QTest::mouseClick(test::Child<QToolButton>(*banner, "devicesButton"), Qt::LeftButton);
        QTest::mouseClick(test::Child<QToolButton>(*banner, "logsButton"), Qt::LeftButton);
        QCOMPARE(devices, 1);
        QCOMPARE(logs, 1);
    }

    void helpOpensTheWelcomeSection() {
        QUrl opened;
        HelpFile::setOpenHook([&](const QUrl& url) {
            opened = url;
            return true;
        });
        MainWindow window(*app_);
        // The first menu entry is "Halyard Help...".
        test::Child<QToolButton>(window, "helpButton")->menu()->actions().first()->trigger();
        // The help page must be a local file opened at its "welcome" anchor, and it must name the
        // state and config folders.
        QVERIFY(opened.isLocalFile());
        QCOMPARE(opened.fragment(), QStringLiteral("welcome"));
        QFile page(opened.toLocalFile());
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QByteArray html = page.readAll();
        QVERIFY(html.contains("id=\"welcome\""));
        QVERIFY(html.contains(".local/state/Corvane/Halyard"));
        QVERIFY(html.contains(".config/Corvane/Halyard"));
    }

    void aboutShowsTheVersion() {
        AboutDialog about(HalyardApplication::versionText());
        QCOMPARE(about.windowTitle(), QStringLiteral("About Halyard"));
        // informationText starts with the version line, a blank line, the warranty heading, and an
        // underline of 36 dashes.
        const QStringList lines = about.informationText().split(QLatin1Char('\n'));
        QCOMPARE(lines.value(0), QStringLiteral("Halyard Version: 2.2"));
        QCOMPARE(lines.value(1), QString());
        QCOMPARE(lines.value(2), QStringLiteral("LIMITED WARRANTY"));
        QCOMPARE(lines.value(3), QString(36, QLatin1Char('-')));

        // The link opens the maker's site, with the wait cursor meanwhile.
        QList<QUrl> opened;
        bool waitCursor = false;
        // Records whether a wait cursor is in force while the link is opened.
        AboutDialog::setOpenUrlHook([&](const QUrl& url) {
            waitCursor = QApplication::overrideCursor() &&
                         QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            opened << url;
            return true;
        });
        auto* link = test::Child<QLabel>(about, "aboutLink");
        QVERIFY(link->text().contains(AboutDialog::makerSite().toString()));
        // Emitting linkActivated stands in for clicking the link.
        emit link->linkActivated(AboutDialog::makerSite().toString());
        // Cleared before the checks, so the hook is unset even if one of them fails.
        AboutDialog::setOpenUrlHook({});
        QCOMPARE(opened, QList<QUrl>{AboutDialog::makerSite()});
        QVERIFY(waitCursor);
        // No override cursor is left once the link has been opened.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    void deviceNamesSortedFirstSelected() {
        MainWindow window(*app_);
        // The expected order is case-insensitive: a plain code-point sort would put "Zeta" before
        // "basement". The first name after sorting is selected.
        window.setDeviceNames({"lab", "Attic", "basement", "Zeta"});
        QComboBox* selector = test::Child<QComboBox>(window, "deviceCombo");
        QStringList shown;
        for (int i = 0; i < selector->count(); ++i) shown << selector->itemText(i);
        QCOMPARE(shown, (QStringList{"Attic", "basement", "lab", "Zeta"}));
        QCOMPARE(window.selectedDeviceName(), QStringLiteral("Attic"));
    }

    void withoutDevicesTheDevicesDialogOpensOnce() {
        MainWindow window(*app_);
        int opened = 0;
        window.setDevicesDialogHook([&] { ++opened; });
        window.setDeviceNames({});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The open may come after show() returns, so the count is polled.
        QTRY_COMPARE(opened, 1);
        window.hide();
        // Hiding and showing again must not open the dialog a second time.
        window.show();
        QCoreApplication::processEvents();
        QCOMPARE(opened, 1);
    }

    void withDevicesNothingOpens() {
        MainWindow window(*app_);
        int opened = 0;
        window.setDevicesDialogHook([&] { ++opened; });
        window.setDeviceNames({"gateway"});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Lets any queued open run before checking that none happened.
        QCoreApplication::processEvents();
        QCOMPARE(opened, 0);
    }

    void onlyLeavesStaySelected() {
        MainWindow window(*app_);
        // A no-op run hook, so any run the selection triggers does nothing.
        window.setRunOperationHook([](const OperationRequest&) {});
        QTreeWidget* tree = window.tree();
        // Selecting a branch is undone, leaving no selection; a leaf such as "Hosts Statistics"
        // stays selected.
        window.statisticsRoot()->setSelected(true);
        QVERIFY(tree->selectedItems().isEmpty());
        window.statisticsRoot()->child(2)->setSelected(true);
        QCOMPARE(tree->selectedItems().size(), 1);
    }

    void choosingADeviceClearsTheTreeSelection() {
        MainWindow window(*app_);
        window.setRunOperationHook([](const OperationRequest&) {});
        window.setDeviceNames({"a", "b"});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTreeWidgetItem* hosts = window.statisticsRoot()->child(2);
        QCOMPARE(hosts->text(0), QStringLiteral("Hosts Statistics"));
        window.tree()->setCurrentItem(hosts);
        // Handles the item as a click would, leaving one selected leaf.
        window.handleTreeClick(hosts);
        QCOMPARE(window.tree()->selectedItems().size(), 1);

        QComboBox* selector = test::Child<QComboBox>(window, "deviceCombo");
        selector->setCurrentIndex(1);
        // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so
        // the signal is emitted by hand.
        emit selector->activated(1);

        QVERIFY(window.tree()->selectedItems().isEmpty());
        // The tree selection is cleared, but the highlighted item stays.
        QCOMPARE(window.highlightedItem(), hosts);  // the highlight stays
    }

    // Opening or closing a branch by its arrow keeps the results, and so does
    // a click on the branch itself: it starts no run.
    void onlyABranchsArrowKeepsTheResults() {
        MainWindow window(*app_);
        window.setDeviceNames({"gateway"});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect branch = window.tree()->visualItemRect(window.statisticsRoot());
        // Two click points: 8 pixels left of the statistics row, where its expand arrow is drawn,
        // and the row's centre. rowsLeft is 1 because the one result row put in before each click
        // must survive.
        const struct {
            const char* what;
            QPoint at;
            int rowsLeft;
        } cases[] = {
            {"the arrow", QPoint(branch.left() - 8, branch.center().y()), 1},
            {"the label", branch.center(), 1},
        };
        for (const auto& c : cases) {
            // Each case starts with exactly one result row; refresh makes the model pick it up.
            app_->results().clear();
            app_->results().appendRow("InternetGatewayDevice.Time.NTPServer1", "pool");
            window.resultsModel()->refresh();
            QTest::mouseClick(window.tree()->viewport(), Qt::LeftButton, {}, c.at);
            QVERIFY2(window.resultsModel()->rowCount() == c.rowsLeft, c.what);
        }
        app_->results().clear();
    }

    // F5 anywhere, or Enter in the tree, runs the tree's current entry as a
    // click does; Ctrl+F goes to the search box.
    void keysRunTheCurrentEntryAndFindTheSearchBox() {
        MainWindow window(*app_);
        window.setDeviceNames({"gateway"});
        QList<OperationRequest> requests;
        window.setRunOperationHook([&](const OperationRequest& r) { requests << r; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTreeWidgetItem* hosts = window.statisticsRoot()->child(2);
        QCOMPARE(hosts->text(0), QStringLiteral("Hosts Statistics"));
        window.tree()->setCurrentItem(hosts);
        // F5 goes to the window, not the tree, and still runs the tree's current entry.
        QTest::keyClick(&window, Qt::Key_F5);
        QCOMPARE(requests.size(), 1);
        window.tree()->setFocus();
        QTest::keyClick(window.tree(), Qt::Key_Return);
        QCOMPARE(requests.size(), 2);
        // Both runs leave the hosts entry highlighted.
        QCOMPARE(window.highlightedItem(), hosts);

        QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(test::Child<QLineEdit>(window, "searchEdit")->hasFocus());
    }

    // Enter with the box empty finds the next row of the last search, round
    // to the top again.
    void searchAgainFindsTheNextMatch() {
        MainWindow window(*app_);
        window.setDeviceNames({"gateway"});
        app_->results().clear();
        // Two of the three names hold "NTP". The search text is lower case, so matching ignores
        // case.
        for (const char* name : {"A.NTPServer1", "B.Enable", "C.NTPServer2"}) {
            app_->results().appendRow(name, "v");
        }
        window.resultsModel()->refresh();
        QLineEdit* box = test::Child<QLineEdit>(window, "searchEdit");
        QList<int> found;
        box->setText(QStringLiteral("ntp"));
        for (int i = 0; i < 3; ++i) {
            // search() is called directly; each call starts after the current row, so the third
            // call wraps from row 2 back to row 0.
            window.search();
            found << window.resultsView()->selectionModel()->currentIndex().row();
        }
        QCOMPARE(found, (QList<int>{0, 2, 0}));
        app_->results().clear();
    }

    // Escape would close the window: with results shown it asks first, and
    // Enter (the default) keeps the window.
    void escapeWithResultsShownAsksFirst() {
        MainWindow window(*app_);
        window.setDeviceNames({"gateway"});
        app_->results().clear();
        app_->results().appendRow("InternetGatewayDevice.Time.NTPServer1", "pool");
        window.resultsModel()->refresh();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        test::MessageBoxRecorder boxes;
        // Answering No to the first prompt keeps the window open.
        boxes.setNextAnswer(QMessageBox::No);
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(window.isVisible());
        QCOMPARE(boxes.texts(),
                 QStringList{QStringLiteral("Close Halyard? The results shown will be lost.")});
        // The prompt's default button is No, so pressing Enter keeps the window.
        QCOMPARE(boxes.boxes().last().defaultButton, QMessageBox::No);
        boxes.setNextAnswer(QMessageBox::Yes);
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(!window.isVisible());
        app_->results().clear();

        // With no results it still asks: Escape never quits unasked.
        window.resultsModel()->refresh();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        boxes.clear();
        boxes.setNextAnswer(QMessageBox::No);
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(window.isVisible());
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Close Halyard?")});
    }

    void doubleClickOnARowOpensTheEditor() {
        MainWindow window(*app_);
        window.setDeviceNames({"gateway"});
        QList<int> rows;
        window.setParameterEditorHook([&](int row) { rows << row; });
        app_->results().clear();
        app_->results().appendRow("InternetGatewayDevice.Time.NTPServer1", "pool");
        app_->results().appendRow("InternetGatewayDevice.Time.Enable", "1");
        window.resultsModel()->refresh();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ResultsView* view = window.resultsView();
        const QRect cell = view->visualRect(window.resultsModel()->index(1, 1));
        // A single click comes first, as it does before a real double click.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        // The editor hook gets the model row of the double-clicked cell.
        QCOMPARE(rows, QList<int>{1});
        app_->results().clear();
    }

    // The title names the device the next operation goes to.
    void titleNamesTheSelectedDevice() {
        MainWindow window(*app_);
        window.setDeviceNames({"Lab", "Demo gateway"});
        // The title is the selected device, an em dash, and the application title. "Demo gateway"
        // sorts before "Lab", so it is selected first.
        QCOMPARE(window.windowTitle(), QStringLiteral("Demo gateway \u2014 Corvane Halyard"));
        // selectDevice returns true for a listed name and retitles the window.
        QVERIFY(window.selectDevice(QStringLiteral("Lab")));
        QCOMPARE(window.windowTitle(), QStringLiteral("Lab \u2014 Corvane Halyard"));
        window.setDeviceNames({});
        // With no devices, the title is the application title alone.
        QCOMPARE(window.windowTitle(), QStringLiteral("Corvane Halyard"));
    }

    // At the default size Value starts on screen and fills the list, however
    // long the names; a cut name or value is whole in its tooltip.
    void valueColumnStaysOnScreen() {
        MainWindow window(*app_);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The name runs over 300 characters and the value 5000, both far wider than the view.
        const QString longName = QStringLiteral("InternetGatewayDevice.X_Vendor.") +
                                 QString(300, QLatin1Char('N')) + QStringLiteral(".Enable");
        const QString longValue = QString(5000, QLatin1Char('v'));
        app_->results().clear();
        app_->results().appendRow(longName.toStdString(), longValue.toStdString());
        app_->results().appendRow("InternetGatewayDevice.Time.Enable", "1");
        window.resultsModel()->refresh();
        ResultsView* view = window.resultsView();
        view->fitColumns();

        const int width = view->viewport()->width();
        // Value starts no further right than two thirds of the viewport width.
        QVERIFY(view->columnViewportPosition(1) <= width * 2 / 3);
        // The two columns fill the viewport exactly, so there is nothing to scroll horizontally.
        QCOMPARE(view->columnWidth(0) + view->columnWidth(1), width);
        QCOMPARE(view->horizontalScrollBar()->maximum(), 0);

        const QModelIndex name = window.resultsModel()->index(0, 0);
        const QModelIndex value = window.resultsModel()->index(0, 1);
        // Only the long row's cells are cut; the short row fits whole.
        QVERIFY(view->isCut(name));
        QVERIFY(view->isCut(value));
        QVERIFY(!view->isCut(window.resultsModel()->index(1, 0)));
        QVERIFY(!view->isCut(window.resultsModel()->index(1, 1)));
        const QPoint at = view->visualRect(name).center();
        // Sends a ToolTip help event at the centre of the cut name cell, as hovering would.
        QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(view->viewport(), &help);
        QTRY_COMPARE(QToolTip::text(), longName);
        // Hidden so the tip does not linger into later tests.
        QToolTip::hideText();
        app_->results().clear();
    }

    // The window opens inside the screen's free area, whatever size was kept,
    // and keeps its size and its splitter for the next start.
    void sizeAndSplitterAreKept() {
        // A separate settings file under the environment holds the kept geometry for this test
        // only.
        SettingsRegistry registry(
            std::filesystem::path((env_->path() + QStringLiteral("/window.sqlite")).toStdString()));
        UiPreferences preferences(registry);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QList<int> sizes;
        {
            MainWindow window(*app_);
            // A new window fits the free area, with at least 40 pixels of height left over.
            QVERIFY(window.width() <= area.width());
            QVERIFY(window.height() <= area.height() - 40);
            window.setPreferences(&preferences);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.resize(area.width(), area.height() - 120);
            auto* splitter = test::Child<QSplitter>(window, "splitter");
            // The splitter sizes are read back after setting, because the splitter may adjust
            // them.
            splitter->setSizes({300, splitter->width() - 300});
            sizes = splitter->sizes();
            // The window is hidden, then destroyed at the end of the block.
            window.hide();
        }
        {
            MainWindow window(*app_);
            window.setPreferences(&preferences);
            // A second window given the same preferences comes back at the stored size with the
            // same splitter sizes.
            QCOMPARE(window.size(), QSize(area.width(), area.height() - 120));
            QCOMPARE(test::Child<QSplitter>(window, "splitter")->sizes(), sizes);
        }
        // A stored geometry far outside the screen and larger than it must still give a window
        // inside the free area.
        preferences.setValue("Geometry", "-3000,-3000,9000,9000");
        MainWindow window(*app_);
        window.setPreferences(&preferences);
        QVERIFY(area.contains(window.geometry().topLeft()));
        QVERIFY(window.width() <= area.width());
        QVERIFY(window.height() <= area.height() - 40);
    }

    void enterSearchesAndEscapeCloses() {
        MainWindow window(*app_);
        window.setDeviceNames({"gateway"});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        test::Child<QLineEdit>(window, "searchEdit")->setText(QStringLiteral("x"));
        // Return with no results searches instead of closing the window.
        QTest::keyClick(&window, Qt::Key_Return);
        QVERIFY(window.isVisible());
        // The text stays in the box, and the miss is said.
        QCOMPARE(test::Child<QLineEdit>(window, "searchEdit")->text(), QStringLiteral("x"));
        QCOMPARE(test::Child<QLabel>(window, "searchNote")->text(), QStringLiteral("Not found"));
        test::MessageBoxRecorder boxes;
        boxes.setNextAnswer(QMessageBox::Yes);
        // Escape still asks first; answering Yes closes the window.
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(!window.isVisible());
    }
};

// QTEST_MAIN creates the application and runs each private slot in order; the moc include builds
// the Q_OBJECT metadata for the class declared here.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
