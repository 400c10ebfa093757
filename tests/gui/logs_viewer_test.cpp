/*
 * Drives LogsDialog through Qt Test with fixture logs, log files the tests write themselves, and a
 * path that does not exist. It checks that a connection log becomes a two-column table and an
 * operation log becomes a tree of bold main lines with their tab-led details. Each slot builds its
 * own dialog, so tests share only the environment and the message-box recorder made once in
 * initTestCase. init empties the recorder before each test, and cleanup clears the Modal hook so a
 * hook capturing one test's locals cannot reach the next. Widgets are found by object name through
 * test::Child, so renaming one in the dialog breaks these lookups.
 */
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <memory>

#include "gui/logs/LogsDialog.h"
#include "gui/logs/MessagePane.h"
#include "gui/main/HalyardApplication.h"
#include "gui/main/MainBanner.h"
#include "gui/main/MainWindow.h"
#include "helpers/Child.h"
#include "helpers/MessageBoxRecorder.h"
#include "helpers/TestEnvironment.h"

using namespace halyard;

namespace {

// Joins the fixtures folder from the HALYARD_FIXTURES build definition with its "logs" subfolder
// and the given file name.
std::filesystem::path Fixture(const char* name) {
    return std::filesystem::path(HALYARD_FIXTURES) / "logs" / name;
}

// Its folder does not exist, so a page given this path should load nothing;
// missingLogsLeaveBothPagesEmptyWithoutAMessage checks that this stays silent.
const std::filesystem::path kMissing = "/nonexistent-halyard-folder/TR-069Status.log";

// Returns both cell texts of one row so a whole row compares against a two-item list in one
// QCOMPARE. The items are dereferenced unchecked, so the row must exist.
QStringList Row(const QTableWidget* list, int row) {
    return {list->item(row, 0)->text(), list->item(row, 1)->text()};
}

// Collects the column-0 text of direct children in order; grandchildren are not visited, and a
// leaf gives an empty list.
QStringList Children(const QTreeWidgetItem* item) {
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i) texts << item->child(i)->text(0);
    return texts;
}

// Truncates any earlier content and writes the bytes as given. Binary mode keeps the "\r\n" line
// ends instead of letting the stream translate them. The stream is a temporary, so it is flushed
// and closed at the end of the statement, before any dialog reads the file.
std::filesystem::path WriteLog(const QTemporaryDir& folder, const char* name,
                               const std::string& bytes) {
    const std::filesystem::path file = folder.filePath(QString::fromLatin1(name)).toStdString();
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    return file;
}

// Appends without truncating. As in WriteLog, the temporary stream closes at the end of the
// statement, so the bytes are on disk before the next polled check.
void AppendLog(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::app) << bytes;
}

}  // namespace

class LogsViewerTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<test::TestEnvironment> env_;
    // Tests read boxes() and texts() from it to see which messages were raised; init clears it so
    // each test starts counting from zero.
    std::unique_ptr<test::MessageBoxRecorder> boxes_;

  private slots:
    void initTestCase() {
        env_ = std::make_unique<test::TestEnvironment>();
        boxes_ = std::make_unique<test::MessageBoxRecorder>();
    }

    void init() { boxes_->clear(); }
    // logsButtonOpensTheViewerOnTheSessionLogs installs a hook that captures its locals by
    // reference; resetting it here keeps it from dangling into later tests.
    void cleanup() { LogsDialog::Modal::set({}); }

    void titleTabsAndColumns() {
        // Both pages get a missing file, so only the fixed layout is checked: title, two tabs with
        // the first current, and a two-column single-row-selection table whose first column is 125
        // wide.
        LogsDialog logs(kMissing, kMissing);
        QCOMPARE(logs.windowTitle(), QStringLiteral("Halyard Logs"));
        QTabWidget* tabs = test::Child<QTabWidget>(logs, "tabs");
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->tabText(0), QStringLiteral("Last Connection Log"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Last Operation Log"));
        QCOMPARE(tabs->currentIndex(), 0);

        QTableWidget* list = test::Child<QTableWidget>(logs, "connectionList");
        QCOMPARE(list->columnCount(), 2);
        QCOMPARE(list->horizontalHeaderItem(0)->text(), QStringLiteral("Date / Time"));
        QCOMPARE(list->horizontalHeaderItem(1)->text(), QStringLiteral("Connection Status"));
        QCOMPARE(list->columnWidth(0), 125);
        QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);

        // Exactly one of the two shows, the one of the chosen tab.
        logs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&logs));
        QVERIFY(list->isVisible());
        QVERIFY(!test::Child<QTreeWidget>(logs, "operationTree")->isVisible());
        tabs->setCurrentIndex(1);
        QVERIFY(!list->isVisible());
        QVERIFY(test::Child<QTreeWidget>(logs, "operationTree")->isVisible());
        // Saves a screenshot of the empty dialog; nothing reads it back, so it only serves someone
        // looking at the layout.
        logs.grab().save(QStringLiteral("/tmp/halyard-logs-empty.png"));
    }

    void connectionLogSplitsAtTheFirstSeparator() {
        LogsDialog logs(Fixture("connection.log"), kMissing);
        QTableWidget* list = test::Child<QTableWidget>(logs, "connectionList");
        // The line without " - " is left out; later " - " stay in the status.
        QCOMPARE(list->rowCount(), 4);
        QCOMPARE(Row(list, 0),
                 (QStringList{"12/11/2024 7:34:50 PM",
                              "Sending connection request to http://192.168.1.1:7547/"}));
        QCOMPARE(Row(list, 1),
                 (QStringList{"12/11/2024 7:34:56 PM", "Connection failed, No Reply From CPE."}));
        QCOMPARE(Row(list, 2), (QStringList{"12/11/2024 7:34:57 PM", "Status - with - dashes"}));
        // A line whose status is empty is kept as a row with an empty second cell, not skipped.
        QCOMPARE(Row(list, 3), (QStringList{"12/11/2024 7:34:58 PM", ""}));
        // The missing operation log leaves the tree empty, and neither log raises a message box.
        QCOMPARE(test::Child<QTreeWidget>(logs, "operationTree")->topLevelItemCount(), 0);
        QVERIFY(boxes_->boxes().isEmpty());
    }

    void operationLogIsATreeOfMainLinesAndDetails() {
        LogsDialog logs(kMissing, Fixture("operation.log"));
        QTreeWidget* tree = test::Child<QTreeWidget>(logs, "operationTree");
        // Three main lines come from the fixture; each keeps its full "date time - message" text
        // as one column.
        QCOMPARE(tree->topLevelItemCount(), 3);
        const QStringList mains{"12/11/2024 7:35:00 PM - Waiting for CPE session request",
                                "12/11/2024 7:35:02 PM - Receiving CPE Inform message",
                                "12/11/2024 7:35:03 PM - Session finished"};
        for (int i = 0; i < 3; ++i) {
            QTreeWidgetItem* item = tree->topLevelItem(i);
            QCOMPARE(item->text(0), mains[i]);
            // Main lines are bold and start collapsed, so details show only when a line is opened.
            QVERIFY(item->font(0).bold());
            QVERIFY(!item->isExpanded());
        }
        QCOMPARE(Children(tree->topLevelItem(0)),
                 QStringList{"7:35:01 PM Listening on http://*:7547/acs/"});
        // Only the leading TAB goes; one inside the message stays.
        QCOMPARE(Children(tree->topLevelItem(1)),
                 (QStringList{"7:35:02 PM From 192.168.1.1",
                              "7:35:02 PM <soap:Envelope>\tinner tab</soap:Envelope>"}));
        // A main line with no detail lines after it stays a leaf.
        QCOMPARE(Children(tree->topLevelItem(2)), QStringList{});
        QVERIFY(!tree->topLevelItem(1)->child(0)->font(0).bold());
        QCOMPARE(test::Child<QTableWidget>(logs, "connectionList")->rowCount(), 0);

        logs.show();
        test::Child<QTabWidget>(logs, "tabs")->setCurrentIndex(1);
        // Expanding everything before the screenshot lets it show the detail rows as well.
        tree->expandAll();
        logs.grab().save(QStringLiteral("/tmp/halyard-logs-operation.png"));
    }

    void detailLinesBeforeAnyMainLineStayAtTheTopNotBold() {
        // Detail lines that come before any main line have no parent to join, so they become
        // top-level items in file order.
        LogsDialog logs(kMissing, Fixture("operation-detail-first.log"));
        QTreeWidget* tree = test::Child<QTreeWidget>(logs, "operationTree");
        QCOMPARE(tree->topLevelItemCount(), 3);
        QCOMPARE(tree->topLevelItem(0)->text(0),
                 QStringLiteral("7:35:01 PM Session stopped by user!"));
        QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("7:35:01 PM second early detail"));
        for (int i = 0; i < 2; ++i) {
            QVERIFY(!tree->topLevelItem(i)->font(0).bold());
            QCOMPARE(tree->topLevelItem(i)->childCount(), 0);
        }
        // The first main line after them is bold and takes the later detail as its child, as
        // usual.
        QVERIFY(tree->topLevelItem(2)->font(0).bold());
        QCOMPARE(Children(tree->topLevelItem(2)), QStringList{"7:35:03 PM child"});
    }

    void missingLogsLeaveBothPagesEmptyWithoutAMessage() {
        // Both paths lie in the same missing folder.
        LogsDialog logs(kMissing, kMissing.parent_path() / "TR-069Operation.log");
        QCOMPARE(test::Child<QTableWidget>(logs, "connectionList")->rowCount(), 0);
        QCOMPARE(test::Child<QTreeWidget>(logs, "operationTree")->topLevelItemCount(), 0);
        QVERIFY(boxes_->boxes().isEmpty());
    }

    // Each row pairs a button with the QDialog result it must leave; the result is stored as int
    // because the column is declared int.
    void okAndCancelClose_data() {
        QTest::addColumn<QDialogButtonBox::StandardButton>("button");
        QTest::addColumn<int>("result");
        QTest::newRow("OK") << QDialogButtonBox::Ok << int(QDialog::Accepted);
        QTest::newRow("Cancel") << QDialogButtonBox::Cancel << int(QDialog::Rejected);
    }

    void okAndCancelClose() {
        QFETCH(QDialogButtonBox::StandardButton, button);
        QFETCH(int, result);
        LogsDialog logs(Fixture("connection.log"), Fixture("operation.log"));
        // open() shows the dialog window-modally and returns at once, so the test can click its
        // buttons while it is up.
        logs.open();
        QVERIFY(logs.isVisible());
        auto* box = logs.findChild<QDialogButtonBox*>();
        QVERIFY(box);
        // Removing '&' drops the mnemonic marker, so the label compares the same whether or not
        // the style adds a shortcut.
        QCOMPARE(box->button(QDialogButtonBox::Ok)->text().remove(QLatin1Char('&')),
                 QStringLiteral("OK"));
        QTest::mouseClick(box->button(button), Qt::LeftButton);
        QVERIFY(!logs.isVisible());
        QCOMPARE(logs.result(), result);
    }

    // The toolbar's "Logs" opens the viewer over the application's own logs,
    // as they stand when it opens.
    void logsButtonOpensTheViewerOnTheSessionLogs() {
        HalyardApplication app;
        // Both logs are deleted first, so the viewer sees exactly the lines written below.
        app.logs().deleteConnectionLog();
        app.logs().deleteOperationLog();
        app.logs().writeConnectionLog("Sending connection request to http://127.0.0.1:7547/");
        app.logs().writeOperationLog("Waiting for CPE session request");
        // The leading tab makes this line a detail of the main line written just before it.
        app.logs().writeOperationLog("\tListening to requests");

        MainWindow window(app);
        int opened = 0;
        // Replaces the dialog's modal run: the hook inspects the dialog as it opens and returns
        // Accepted as if OK had been pressed.
        LogsDialog::Modal::set([&](LogsDialog& logs) {
            ++opened;
            // QCOMPARE and QVERIFY return from the enclosing function when they fail; wrapping
            // them in an immediately called void lambda keeps that bare return out of the hook,
            // which must return an int.
            [&] {
                QTableWidget* list = test::Child<QTableWidget>(logs, "connectionList");
                QCOMPARE(list->rowCount(), 1);
                QCOMPARE(list->item(0, 1)->text(),
                         QStringLiteral("Sending connection request to http://127.0.0.1:7547/"));
                QTreeWidget* tree = test::Child<QTreeWidget>(logs, "operationTree");
                QCOMPARE(tree->topLevelItemCount(), 1);
                // Only the end is compared, because the time stamp written before " - " is not
                // fixed.
                QVERIFY(tree->topLevelItem(0)->text(0).endsWith(
                    QStringLiteral(" - Waiting for CPE session request")));
                QCOMPARE(tree->topLevelItem(0)->childCount(), 1);
            }();
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(test::Child<QToolButton>(window, "logsButton"), Qt::LeftButton);
        // One click opens the viewer exactly once.
        QCOMPARE(opened, 1);
    }

    // The selected line shows whole below the list: a message indented, or
    // as logged with "Exact text"; Copy puts it on the clipboard.
    void selectedLineShowsWholeBelow() {
        const QString line = QStringLiteral(
            "7:35:02 PM <soap:Envelope xmlns:soap=\"urn:s\"><soap:Body><cwmp:Inform>"
            "<Name>A&amp;B</Name></cwmp:Inform></soap:Body></soap:Envelope>");
        QTemporaryDir folder;
        // One main line followed by the tab-led detail, with CRLF line ends as the application
        // writes them.
        const auto log = WriteLog(folder, "op.log",
                                  "12/11/2024 7:35:02 PM - Receiving CPE Inform message\r\n\t" +
                                      line.toStdString() + "\r\n");
        LogsDialog logs(kMissing, log);
        test::Child<QTabWidget>(logs, "tabs")->setCurrentIndex(1);
        QTreeWidget* tree = test::Child<QTreeWidget>(logs, "operationTree");
        tree->setCurrentItem(tree->topLevelItem(0)->child(0));
        auto* pane = test::Child<MessagePane>(logs, "messagePane");
        // Indented view: the time goes on its own line and each nested element is indented two
        // spaces per level, while entities such as &amp; stay as written.
        QCOMPARE(pane->shownText(), QStringLiteral("7:35:02 PM\n"
                                                   "<soap:Envelope xmlns:soap=\"urn:s\">\n"
                                                   "  <soap:Body>\n"
                                                   "    <cwmp:Inform>\n"
                                                   "      <Name>A&amp;B</Name>\n"
                                                   "    </cwmp:Inform>\n"
                                                   "  </soap:Body>\n"
                                                   "</soap:Envelope>"));
        // The heading line shows its message too.
        const QString indented = pane->shownText();
        tree->setCurrentItem(tree->topLevelItem(0));
        QCOMPARE(pane->shownText(), indented);
        tree->setCurrentItem(tree->topLevelItem(0)->child(0));
        // With exactBox checked the pane shows the logged line unchanged, time included.
        test::Child<QCheckBox>(logs, "exactBox")->setChecked(true);
        QCOMPARE(pane->shownText(), line);
        // Clearing first means a clipboard left over from earlier cannot pass the check.
        QGuiApplication::clipboard()->clear();
        test::Child<QPushButton>(logs, "copyButton")->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), line);
    }

    // A values reply of 20 MB: selecting its line, finding in it and showing
    // all of it never hold the event loop long. The longest wait between two
    // turns of the loop (a QElapsedTimer probe on a 5 ms timer) is printed as
    // a figure, not asserted: speed belongs to the bench programs.
    void aTwentyMegabyteMessageLeavesTheWindowAnswering() {
        std::string body =
            "<soap:Envelope xmlns:soap=\"urn:s\"><soap:Body>"
            "<cwmp:GetParameterValuesResponse><ParameterList>";
        // The size is checked before each append, so the body ends just past 20 MiB; the loop
        // index numbers each entry so none repeat.
        for (int i = 0; body.size() < 20u * 1024 * 1024; ++i) {
            body += "<ParameterValueStruct><Name>Device.Hosts.Host." + std::to_string(i) +
                    ".HostName</Name><Value>host-" + std::to_string(i) +
                    "</Value></ParameterValueStruct>";
        }
        // The only "needle-at-the-end" sits after every generated entry, so finding it shows that
        // the whole message was read and searched.
        body +=
            "<ParameterValueStruct><Name>Device.Last</Name><Value>needle-at-the-end</Value>"
            "</ParameterValueStruct></ParameterList></cwmp:GetParameterValuesResponse>"
            "</soap:Body></soap:Envelope>";
        QTemporaryDir folder;
        const auto log = WriteLog(
            folder, "op.log",
            "12/11/2024 7:35:02 PM - Receiving CPE response\r\n\t7:35:02 PM " + body + "\r\n");
        // Times only the constructor, which reads and builds the tree from the 20 MB file.
        QElapsedTimer opening;
        opening.start();
        LogsDialog logs(kMissing, log);
        const qint64 openedMs = opening.elapsed();
        logs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&logs));
        test::Child<QTabWidget>(logs, "tabs")->setCurrentIndex(1);
        QTreeWidget* tree = test::Child<QTreeWidget>(logs, "operationTree");
        auto* pane = test::Child<MessagePane>(logs, "messagePane");

        QElapsedTimer sinceTick;
        qint64 longest = 0;
        // A 5 ms timer fires only when the event loop turns, so the largest gap between its
        // timeouts, taken with restart(), is the longest time the loop was held. The probe runs
        // only while the QTRY macros spin the loop.
        QTimer probe;
        probe.setInterval(5);
        QObject::connect(&probe, &QTimer::timeout,
                         [&] { longest = std::max(longest, sinceTick.restart()); });
        sinceTick.start();
        probe.start();

        tree->setCurrentItem(tree->topLevelItem(0)->child(0));
        // Waits up to 120 s for the pane to finish the work started by the selection.
        QTRY_VERIFY_WITH_TIMEOUT(!pane->busy(), 120000);
        // At most kShownChars characters are put on screen, while fullText holds the whole
        // message.
        QVERIFY(pane->shownText().size() <= MessagePane::kShownChars);
        QVERIFY(pane->fullText().contains(QStringLiteral("needle-at-the-end")));
        // longest is never reset, so each figure is a running maximum that includes the earlier
        // phases.
        const qint64 shownLongest = longest;

        QLineEdit* find = test::Child<QLineEdit>(logs, "findEdit");
        find->setText(QStringLiteral("needle-at-the-end"));
        QTest::keyClick(find, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!pane->busy(), 120000);
        // An empty note means the text was found; a miss shows "Not found", as
        // findWalksTheMatchingLines checks.
        QCOMPARE(test::Child<QLabel>(logs, "findNote")->text(), QString());
        const qint64 findLongest = longest;

        test::Child<QPushButton>(logs, "showAllButton")->click();
        // Show all is done when the shown text is as long as the full text.
        QTRY_VERIFY_WITH_TIMEOUT(pane->shownText().size() == pane->fullText().size(), 120000);
        probe.stop();
        qInfo(
            "20 MB message: dialog opened in %lld ms; longest event-loop block %lld ms while "
            "indenting and showing, %lld ms with find, %lld ms with Show all",
            openedMs, shownLongest, findLongest, longest);
    }

    // Enter in the find box selects the next line holding the text, round to
    // the top; the dialog stays open.
    void findWalksTheMatchingLines() {
        LogsDialog logs(Fixture("connection.log"), Fixture("operation.log"));
        logs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&logs));
        test::Child<QTabWidget>(logs, "tabs")->setCurrentIndex(1);
        QTreeWidget* tree = test::Child<QTreeWidget>(logs, "operationTree");
        // Ctrl+F on the dialog moves focus to the find box.
        QTest::keyClick(&logs, Qt::Key_F, Qt::ControlModifier);
        auto* find = test::Child<QLineEdit>(logs, "findEdit");
        QVERIFY(find->hasFocus());
        QTest::keyClicks(find, QStringLiteral("7:35:02"));
        // Return searches from the current line. The first match in tree order is the second main
        // line, whose time is 7:35:02.
        QTest::keyClick(find, Qt::Key_Return);
        // Return in the find box does not close the dialog through a default button.
        QVERIFY(logs.isVisible());
        QCOMPARE(tree->currentItem(), tree->topLevelItem(1));
        QTest::keyClick(find, Qt::Key_Return);
        // Its first detail matches next; the parent is expanded so the selected line is visible.
        QCOMPARE(tree->currentItem(), tree->topLevelItem(1)->child(0));
        QVERIFY(tree->topLevelItem(1)->isExpanded());
        QTest::keyClick(find, Qt::Key_Return);
        QCOMPARE(tree->currentItem(), tree->topLevelItem(1)->child(1));
        QTest::keyClick(find, Qt::Key_Return);
        // No later line holds the text, so the search wraps back to the first match.
        QCOMPARE(tree->currentItem(), tree->topLevelItem(1));
        // findNext returns false on a miss and sets the note.
        QVERIFY(!logs.findNext(QStringLiteral("no such text")));
        QCOMPARE(test::Child<QLabel>(logs, "findNote")->text(), QStringLiteral("Not found"));
    }

    // Open while a run writes: new lines appear as they are written, and the
    // next run's emptied log starts the lists over.
    void followsTheLogsAsTheyGrow() {
        QTemporaryDir folder;
        const auto connection = WriteLog(folder, "c.log", "1/1/2026 1:00:00 PM - first\r\n");
        const auto operation = WriteLog(folder, "o.log", "1/1/2026 1:00:00 PM - Waiting\r\n");
        LogsDialog logs(connection, operation);
        QTableWidget* list = test::Child<QTableWidget>(logs, "connectionList");
        QTreeWidget* tree = test::Child<QTreeWidget>(logs, "operationTree");
        QCOMPARE(list->rowCount(), 1);
        // The append ends partway through a line ("thi"); only the completed "second" line becomes
        // a row, so the count goes to 2, not 3.
        AppendLog(connection, "1/1/2026 1:00:01 PM - second\r\n1/1/2026 1:00:02 PM - thi");
        AppendLog(operation, "\t1:00:01 PM detail\r\n");
        // QTRY polls while the event loop runs, giving the dialog time to notice the growth.
        QTRY_COMPARE(list->rowCount(), 2);
        QTRY_COMPARE(tree->topLevelItem(0)->childCount(), 1);
        // Completing the line with its CRLF adds the third row with the joined text.
        AppendLog(connection, "rd\r\n");
        QTRY_COMPARE(list->rowCount(), 3);
        QCOMPARE(list->item(2, 1)->text(), QStringLiteral("third"));

        // Rewriting o.log from scratch with new content must make the tree start over rather than
        // append to the old items.
        WriteLog(folder, "o.log", "1/1/2026 2:00:00 PM - Next run\r\n");
        QTRY_COMPARE(tree->topLevelItemCount(), 1);
        QTRY_COMPARE(tree->topLevelItem(0)->text(0),
                     QStringLiteral("1/1/2026 2:00:00 PM - Next run"));
    }

    // "Save as..." copies the shown log byte for byte; a failure is told.
    void saveAsCopiesTheShownLog() {
        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("saved.log"));
        QString suggested;
        // The hook stands in for the file dialog: it receives the offered name and returns the
        // path to save to.
        LogsDialog::setSaveFileHook([&](const QString& offered) {
            suggested = offered;
            return target;
        });
        LogsDialog logs(Fixture("connection.log"), Fixture("operation.log"));
        test::Child<QTabWidget>(logs, "tabs")->setCurrentIndex(1);
        test::Child<QPushButton>(logs, "saveButton")->click();
        // With the operation tab current, the offered name ends with that log's file name.
        QVERIFY(suggested.endsWith(QStringLiteral("/operation.log")));
        QFile saved(target), original(QString::fromStdString(Fixture("operation.log").string()));
        QVERIFY(saved.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
        // The saved file must equal the source byte for byte.
        QCOMPARE(saved.readAll(), original.readAll());
        QVERIFY(boxes_->boxes().isEmpty());

        // A path in a missing folder makes the copy fail; saveShownLog returns false and raises
        // one box naming the path, followed by the reason.
        LogsDialog::setSaveFileHook(
            [](const QString&) { return QStringLiteral("/nonexistent-halyard/x.log"); });
        QVERIFY(!logs.saveShownLog());
        QCOMPARE(boxes_->boxes().size(), 1);
        QVERIFY(boxes_->texts().first().startsWith(
            QStringLiteral("The log could not be saved as /nonexistent-halyard/x.log: ")));
        // Clears the static hook so it does not outlive this test.
        LogsDialog::setSaveFileHook({});
    }
};

// QTEST_MAIN creates the application and runs each private slot in order; the moc include builds
// the Q_OBJECT metadata for a class declared in a .cpp file.
QTEST_MAIN(LogsViewerTest)
#include "logs_viewer_test.moc"
