/*
 * Drives the wait dialog that fronts a background operation run, both directly and through the
 * main window, using a scripted FakeRunner whose steps play the worker's side. Each test builds a
 * runner from a list of steps. It hands that runner either to a WaitDialog made by makeDialog,
 * which wires the column-fit callback to the shared ResultsModel and ResultsView, or to
 * MainWindow's runner factory. It then checks what the operator sees: status and progress text,
 * rows, message boxes, the outcome line, export names and printed reports. init gives each test a
 * fresh owner window, model, view and message-box recorder over the shared table_. cleanup clears
 * the credentials hook and joins the reaper's threads before the widgets go, so no worker outlives
 * what it writes to.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "../support/WaitFor.h"
#include "gui/logs/ReportPrinter.h"
#include "gui/main/HalyardApplication.h"
#include "gui/main/MainWindow.h"
#include "gui/main/ResultsModel.h"
#include "gui/main/ResultsView.h"
#include "gui/operations/CredentialsDialog.h"
#include "gui/operations/RunnerReaper.h"
#include "gui/operations/WaitAnimation.h"
#include "gui/operations/WaitDialog.h"
#include "helpers/Child.h"
#include "helpers/FakeRunner.h"
#include "helpers/MessageBoxRecorder.h"
#include "helpers/TestEnvironment.h"
#include "helpers/TreeLeaf.h"

using namespace halyard;
using test::FakeRunner;

namespace {

// The caption each request carries; several tests wait for the dialog's status text to become this
// string, which the runner's statusLine step sends.
const std::string kCaption = "Wait while retrieving CPE Parameters...";

// Builds the read request the tests run: the caption above plus a parameter path that
// sessionShowsStatusRowsAndMessage checks the runner received unchanged.
OperationRequest ReadRequest() {
    OperationRequest request;
    request.caption = kCaption;
    request.parameterPath = "InternetGatewayDevice.DeviceInfo.";
    return request;
}

}  // namespace

// Qt Test fixture whose private slots run as test functions in declaration order, with init before
// and cleanup after each one and initTestCase once at the start.
class WaitDialogTest : public QObject {
    Q_OBJECT

  private:
    // Created once in initTestCase and kept for every test function.
    std::unique_ptr<test::TestEnvironment> env_;
    // Recreated in init, so boxes() and texts() start empty in each test and count only that
    // test's message boxes.
    std::unique_ptr<test::MessageBoxRecorder> boxes_;
    // Visible parent for the dialog and the view; it is shown in init so a child dialog can itself
    // become visible.
    std::unique_ptr<QWidget> owner_;
    // The rows the model shows; appendRows steps add to it from the worker side, and init clears
    // it so each test starts with no rows.
    ResultsTable table_;
    std::unique_ptr<ResultsModel> model_;
    std::unique_ptr<ResultsView> view_;
    // Counts calls of the fit callback that makeDialog installs; a normal end expects 1 and a
    // stopped run expects 0.
    int fits_ = 0;

    // Builds a dialog for device "gateway" over ReadRequest. Its fit callback refreshes the model
    // before fitting, so widths are measured on the rows that have arrived, and it bumps fits_ so
    // tests can count fits.
    std::unique_ptr<WaitDialog> makeDialog(std::shared_ptr<FakeRunner> runner) {
        auto wait = std::make_unique<WaitDialog>(runner, ReadRequest(), "gateway", owner_.get());
        wait->setFitColumns([this] {
            ++fits_;
            model_->refresh();
            view_->fitColumns();
        });
        return wait;
    }

  private slots:
    void initTestCase() { env_ = std::make_unique<test::TestEnvironment>(); }

    // Each test gets a fresh 800 by 600 owner, a model over the cleared table and a view whose
    // column widths are reset, so widths set in one test never carry into the next.
    void init() {
        boxes_ = std::make_unique<test::MessageBoxRecorder>();
        owner_ = std::make_unique<QWidget>();
        owner_->resize(800, 600);
        owner_->show();
        table_.clear();
        model_ = std::make_unique<ResultsModel>(table_);
        view_ = std::make_unique<ResultsView>(owner_.get());
        view_->setModel(model_.get());
        view_->setGeometry(0, 0, 600, 400);
        view_->resetColumnWidths();
        fits_ = 0;
    }

    // Order matters: the hook is cleared and the reaper's threads joined before the view, model
    // and owner are destroyed, so a worker still ending cannot call into freed widgets.
    void cleanup() {
        CredentialsDialog::setHook({});
        RunnerReaper::instance().joinAll();
        view_.reset();
        model_.reset();
        owner_.reset();
        boxes_.reset();
    }

    // Normal run: the dialog shows a placeholder until the caption arrives, and 300 rows come in
    // batches of 50. Once the gate opens, the dialog closes, the columns are fitted once and a
    // single information box carries the runner's message.
    void sessionShowsStatusRowsAndMessage() {
        // The gate step holds the worker until openGate, so the checks in between see the dialog
        // mid-run.
        auto runner = std::make_shared<FakeRunner>(std::vector<FakeRunner::Step>{
            FakeRunner::statusLine(kCaption),
            FakeRunner::appendRows(table_, 300, 50),
            FakeRunner::gate(),
            FakeRunner::closeDialog(),
            FakeRunner::fitColumns(),
            FakeRunner::message("Success: Reboot performed."),
        });
        auto wait = makeDialog(runner);
        QSignalSpy ended(wait.get(), &WaitDialog::runEnded);
        QSignalSpy inserted(model_.get(), &QAbstractItemModel::rowsInserted);
        // Starts the model's polling so rows the worker appends to table_ reach the view as
        // rowsInserted batches, which the spy above counts.
        model_->startPolling();
        // Narrow starting widths make the later check that fitting widened both columns
        // meaningful.
        view_->setColumnWidth(0, 40);
        view_->setColumnWidth(1, 40);

        wait->begin();
        QVERIFY(wait->isVisible());
        // Before the runner reports anything, the status is the dialog's own placeholder, not the
        // caption.
        QCOMPARE(wait->statusText(), QStringLiteral("Waiting for CPE reply..."));
        QVERIFY(test::Child<WaitAnimation>(*wait, "waitAnimation")->running());
        QCOMPARE(runner->deviceName(), std::string("gateway"));
        QCOMPARE(runner->request().parameterPath, std::string("InternetGatewayDevice.DeviceInfo."));

        // The QTRY_ macros spin the event loop until the condition holds or time runs out, letting
        // the worker's queued calls arrive.
        QTRY_COMPARE(wait->statusText(), QString::fromStdString(kCaption));
        QTRY_VERIFY(test::Child<WaitAnimation>(*wait, "waitAnimation")->frame() != 0);
        QTRY_COMPARE(model_->rowCount(), 300);
        // Rows arrive in batches, never one call per row.
        QVERIFY(inserted.size() < 300);
        QVERIFY(model_->index(0, 0).data(Qt::DecorationRole).isValid());
        QVERIFY(!model_->index(1, 0).data(Qt::DecorationRole).isValid());
        // Rows are indexed from 0, so the last of 300 rows is 299.
        QCOMPARE(model_->index(299, 1).data().toString(), QStringLiteral("value 299"));
        // No box may appear while the run is held at the gate.
        QCOMPARE(boxes_->boxes().size(), 0);

        runner->openGate();
        QTRY_COMPARE(ended.size(), 1);
        // runEnded's argument is false for a run that ended by itself and true for a stopped one,
        // as stopDuringSessionShowsNothing checks.
        QCOMPARE(ended[0][0].toBool(), false);
        QVERIFY(!wait->isVisible());
        // The closeDialog and fitColumns steps lead to exactly one call of the fit callback.
        QCOMPARE(fits_, 1);
        QVERIFY(view_->columnWidth(0) > 40);
        QVERIFY(view_->columnWidth(1) > 40);
        const auto shown = boxes_->boxes();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, QStringLiteral("Halyard"));
        QCOMPARE(shown[0].icon, QMessageBox::Information);
        QCOMPARE(shown[0].text, QStringLiteral("Success: Reboot performed."));
        QVERIFY(runner->finished());
    }

    // Three ways to stop a running session, each fed to stopDuringSessionShowsNothing as the how
    // column.
    void stopDuringSessionShowsNothing_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Stop button") << "stop";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("window closed") << "close";
    }

    // Stopping must end the dialog at once, hidden and with runEnded(true), and must drop
    // everything the worker sends afterwards: no box and no column fit.
    void stopDuringSessionShowsNothing() {
        QFETCH(QString, how);
        auto runner = std::make_shared<FakeRunner>(std::vector<FakeRunner::Step>{
            FakeRunner::statusLine(kCaption),
            FakeRunner::appendRows(table_, 5, 5),
            // A worker that took the observer for a call just before Stop
            // still makes that call; the dialog's side must drop it.
            [](FakeRunner& r) {
                // Keeps its own shared_ptr to the observer, so the calls below still have a live
                // target after the dialog has stopped.
                std::shared_ptr<SessionObserver> held = r.observer();
                // Nothing in this test opens the gate, so only the stop request lets the worker
                // past this point.
                r.waitAtGate();
                held->closeWaitDialog();
                held->fitResultColumns();
                held->showMessage("Fault: 9002 Internal error");
                held->runFinished();
            },
        });
        auto wait = makeDialog(runner);
        QSignalSpy ended(wait.get(), &WaitDialog::runEnded);
        wait->begin();
        QTRY_COMPARE(wait->statusText(), QString::fromStdString(kCaption));

        if (how == QStringLiteral("escape")) {
            QTest::keyClick(wait.get(), Qt::Key_Escape);
        } else if (how == QStringLiteral("close")) {
            wait->close();
        } else {
            QTest::mouseClick(test::Child<QPushButton>(*wait, "stopButton"), Qt::LeftButton);
        }

        // Checked without QTRY: the dialog ends synchronously, within the key press, click or
        // close call.
        QCOMPARE(ended.size(), 1);
        QCOMPARE(ended[0][0].toBool(), true);
        QVERIFY(!wait->isVisible());
        QVERIFY(runner->stopRequested());
        QTRY_VERIFY(runner->finished());
        // The reaper's pending count dropping to 0 shows the stopped worker's thread was collected
        // before the checks below.
        QTRY_COMPARE(RunnerReaper::instance().pending(), 0u);
        QCoreApplication::processEvents();  // whatever the worker queued arrives now
        // Only after the queued calls have been processed do zero boxes and zero fits prove that
        // those calls were dropped.
        QCOMPARE(boxes_->boxes().size(), 0);
        QCOMPARE(fits_, 0);
    }

    // Through the main window, as an operator runs it: the fault reaches the
    // message box and the rows stay in the list.
    void faultShownThroughMainWindow() {
        // A real application and main window; runOperation calls the runner factory, and capturing
        // the runner lets the test inspect it afterwards.
        HalyardApplication app;
        MainWindow window(app);
        window.setDeviceNames({"lab-gateway", "attic"});
        std::shared_ptr<FakeRunner> runner;
        window.setRunnerFactory([&] {
            runner = std::make_shared<FakeRunner>(std::vector<FakeRunner::Step>{
                FakeRunner::statusLine(kCaption),
                FakeRunner::appendRows(app.results(), 3, 3),
                FakeRunner::closeDialog(),
                FakeRunner::fitColumns(),
                FakeRunner::message("Fault: 9005 Invalid parameter name"),
            });
            return runner;
        });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Returns only once the dialog has ended, so the checks below run without QTRY.
        window.runOperation(ReadRequest());

        QVERIFY(runner);
        QVERIFY(runner->finished());
        QCOMPARE(runner->deviceName(), std::string("attic"));
        // A failure names the device, with the warning icon.
        QCOMPARE(boxes_->texts(), QStringList{"\"attic\": Fault: 9005 Invalid parameter name"});
        QCOMPARE(boxes_->boxes().first().icon, QMessageBox::Warning);
        QCOMPARE(window.resultsModel()->rowCount(), 3);
        // No WaitDialog remains a child of the window once the run is over.
        QVERIFY(window.findChildren<WaitDialog*>().isEmpty());
    }

    // With no device stored there is nothing to run against: the operator
    // is told so, and no run starts.
    void noDeviceYetIsSaidPlainly() {
        HalyardApplication app;
        MainWindow window(app);
        window.setDeviceNames({});
        int runs = 0;
        // The factory counts its calls; a count of zero shows that runOperation stopped before
        // asking for a runner.
        window.setRunnerFactory([&]() -> std::shared_ptr<OperationRunner> {
            ++runs;
            return nullptr;
        });
        window.runOperation(ReadRequest());
        QCOMPARE(runs, 0);
        QCOMPARE(boxes_->texts(),
                 QStringList{QStringLiteral("No device is set up yet. Press Devices to add one, "
                                            "then choose the operation.")});
    }

    // Rows a stopped run received stay in the list, and the caption above it
    // says they are not the whole read; the next run puts it back.
    void stoppedRunMarksItsRowsIncomplete() {
        // Stops a run mid-read and checks that the caption, outcome line, export name and printed
        // report all mark its rows incomplete, then that a run which ends normally clears the
        // mark.
        HalyardApplication app;
        MainWindow window(app);
        window.setDeviceNames({"lab-gateway"});
        // While set, the factory gives a runner that adds 4 rows and then waits at a gate until
        // stopped; once cleared, it gives an empty FakeRunner.
        bool stopNext = true;
        window.setRunnerFactory([&]() -> std::shared_ptr<OperationRunner> {
            if (!stopNext) return std::make_shared<FakeRunner>();
            return std::make_shared<FakeRunner>(std::vector<FakeRunner::Step>{
                FakeRunner::appendRows(app.results(), 4, 4), FakeRunner::gate()});
        });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Finds the label above the list by its fixed opening words, since the rest of its text
        // changes with the run's state; returns an empty string if no label matches.
        const auto caption = [&] {
            for (QLabel* label : window.findChildren<QLabel*>()) {
                if (label->text().startsWith(QStringLiteral("Device results")))
                    return label->text();
            }
            return QString();
        };
        // Queued before the click because handleTreeClick does not return until the run ends; the
        // timer fires inside that wait and presses Stop on the open dialog.
        QTimer::singleShot(100, [&] {
            const auto waits = window.findChildren<WaitDialog*>();
            if (!waits.isEmpty()) {
                QTest::mouseClick(test::Child<QPushButton>(*waits.first(), "stopButton"),
                                  Qt::LeftButton);
            }
        });
        // Clicking the Device Info leaf starts the read that the timer above stops.
        window.handleTreeClick(test::Leaf(window.parametersRoot(), QStringLiteral("Device Info")));
        QCOMPARE(window.resultsModel()->rowCount(), 4);
        QCOMPARE(caption(), QStringLiteral("Device results (incomplete: the session was stopped "
                                           "before it finished):"));
        QCOMPARE(window.outcomeText(), QStringLiteral("Stopped \u2014 the values are incomplete"));
        // The stopped worker is joined before the export name and the printed report are checked.
        RunnerReaper::instance().joinAll();
        // The export's name and the printed report say so too, and the
        // report names the operation.
        QVERIFY2(window.suggestedExportFile().endsWith(
                     QStringLiteral("/lab-gateway-Device Info-incomplete.csv")),
                 qPrintable(window.suggestedExportFile()));
        QString printed;
        // Hooks take over printing: the second one stores the report HTML in printed so its text
        // can be checked. They are cleared straight after, so printing goes back to normal.
        ReportPrinter::setHooks({[] { return true; },
                                 [&](const QString& html) {
                                     printed = html;
                                     return true;
                                 },
                                 {}});
        window.printResults();
        ReportPrinter::setHooks({});
        QVERIFY2(printed.contains(QStringLiteral("<div><b>Operation: Device Info</b></div>")),
                 qPrintable(printed));
        QVERIFY(printed.contains(
            QStringLiteral("<b>Incomplete: the session was stopped before it finished</b>")));

        // The next click gets a runner with no steps, which ends normally and should restore the
        // usual caption and export name.
        stopNext = false;
        window.handleTreeClick(test::Leaf(window.parametersRoot(), QStringLiteral("Device Info")));
        QCOMPARE(caption(), QStringLiteral("Device results (select operation and double click "
                                           "results for details):"));
        QVERIFY(!window.suggestedExportFile().contains(QStringLiteral("incomplete")));
    }

    // A run stopped by the operator may still be ending (logging, a last
    // reply) when the next operation is picked; the next one, which empties
    // both logs, starts only once the stopped one has ended.
    void nextOperationWaitsForTheStoppedOne() {
        // The first run is stopped but keeps ending slowly; the second runOperation must not
        // create its runner until that first run has ended, which the order of the noted events
        // shows.
        HalyardApplication app;
        MainWindow window(app);
        window.setDeviceNames({"lab-gateway"});
        // Events are noted from the worker thread and read on the UI thread, hence the mutex.
        std::mutex mutex;
        std::vector<std::string> events;
        auto note = [&](std::string event) {
            std::lock_guard lock(mutex);
            events.push_back(std::move(event));
        };
        // Holds the first run's last step until set; Stop does not set it, only the releaser
        // thread or the guard below.
        std::atomic<bool> release{false};
        std::shared_ptr<FakeRunner> first;
        // Whatever a failed check leaves running ends before what it uses goes.
        struct EndRunsFirst {
            std::atomic<bool>& release;
            ~EndRunsFirst() {
                release = true;
                RunnerReaper::instance().joinAll();
            }
        } endRunsFirst{release};
        // The first call makes the slow runner; each later call notes its creation and returns an
        // empty runner.
        window.setRunnerFactory([&]() -> std::shared_ptr<OperationRunner> {
            if (!first) {
                first = std::make_shared<FakeRunner>(std::vector<FakeRunner::Step>{
                    FakeRunner::statusLine(kCaption),
                    [&](FakeRunner&) {
                        // Ending slowly whatever Stop says, as a run logging its end does.
                        test::WaitFor([&] { return release.load(); }, std::chrono::seconds(10));
                        note("stopped run ended");
                    },
                });
                return first;
            }
            note("next run created");
            return std::make_shared<FakeRunner>();
        });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The stop click is queued ahead of time because runOperation does not return until the
        // dialog ends.
        QTimer::singleShot(50, [&] {
            const auto waits = window.findChildren<WaitDialog*>();
            if (!waits.isEmpty()) {
                QTest::mouseClick(test::Child<QPushButton>(*waits.first(), "stopButton"),
                                  Qt::LeftButton);
            }
        });
        window.runOperation(ReadRequest());
        // Stop was requested, yet the last step is still held, so the run has not finished.
        QVERIFY(first && first->stopRequested());
        QVERIFY(!first->finished());

        {
            // Joined whatever happens: a failed check must not leave it running.
            std::jthread releaser([&] {
                // After 200 ms the stopped run may end; the second runOperation must wait until
                // then before it calls the factory.
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                release = true;
            });
            // Expected to block until the first run has ended and only then ask the factory for
            // the next runner.
            window.runOperation(ReadRequest());
        }
        // The order of the two notes proves the wait; by this point the block above has joined the
        // releaser thread.
        QCOMPARE(events, (std::vector<std::string>{"stopped run ended", "next run created"}));
    }

    // The worker asks for credentials through the observer; the hook takes the dialog's place,
    // records the prompt text and gives a fixed answer.
    void credentialsAskedOnTheUiThread() {
        std::optional<Credentials> answer;
        QString asked;
        CredentialsDialog::setHook([&](const QString& message) -> std::optional<Credentials> {
            asked = message;
            return Credentials{"admin", "s3cret"};
        });
        auto runner = std::make_shared<FakeRunner>(std::vector<FakeRunner::Step>{
            [&](FakeRunner& r) {
                // r.call runs the function against the observer on the worker's side; the answer
                // it stores must come back from the UI thread's hook.
                r.call([&](SessionObserver& o) { answer = o.askCredentials("Connect to CPE"); });
            },
            FakeRunner::closeDialog(),
        });
        auto wait = makeDialog(runner);
        QSignalSpy ended(wait.get(), &WaitDialog::runEnded);
        wait->begin();
        // The closeDialog step runs only after askCredentials has returned, so ending means the
        // answer is already stored.
        QTRY_COMPARE(ended.size(), 1);
        // The prompt names the device and says its stored credentials were refused.
        QCOMPARE(asked, QStringLiteral("\"gateway\" refused the user name and password stored "
                                       "for its connection request.\n\nConnect to CPE"));
        QVERIFY(answer);
        QCOMPARE(answer->username, std::string("admin"));
        QCOMPARE(answer->password, std::string("s3cret"));
    }

    // A worker waiting for an answer is released by Stop; the UI never
    // waits for it, and the prompt is never shown.
    void stopReleasesAWaitingWorker() {
        // The worker blocks in askCredentials; Stop alone must release it with no answer, and the
        // queued prompt must never reach the hook.
        bool prompted = false;
        CredentialsDialog::setHook([&](const QString&) -> std::optional<Credentials> {
            prompted = true;
            return Credentials{"x", "y"};
        });
        std::atomic<bool> asking{false};
        std::atomic<bool> answered{false};
        // Starts filled, so an empty optional afterwards can only come from askCredentials itself.
        std::optional<Credentials> answer = Credentials{"unset", "unset"};
        auto runner = std::make_shared<FakeRunner>(std::vector<FakeRunner::Step>{
            [&](FakeRunner& r) {
                r.call([&](SessionObserver& o) {
                    asking = true;
                    answer = o.askCredentials("Connect to CPE");
                    answered = true;
                });
            },
        });
        auto wait = makeDialog(runner);
        wait->begin();
        // Waits on the UI thread without processing events, so the prompt the worker queued has
        // not been shown yet.
        QVERIFY(test::WaitFor([&] { return asking.load(); }, std::chrono::seconds(5)));

        wait->stop();  // no event processed since: the prompt is still queued

        // The worker's askCredentials returns because of Stop alone, since no event has been
        // processed to answer it.
        QVERIFY(test::WaitFor([&] { return answered.load(); }, std::chrono::seconds(5)));
        // A prompt released by Stop gives an empty answer.
        QVERIFY(!answer);
        QTRY_COMPARE(RunnerReaper::instance().pending(), 0u);
        // Processing events now would show the prompt if it were still queued; prompted staying
        // false shows it was dropped.
        QCoreApplication::processEvents();
        QVERIFY(!prompted);
    }

    // Under the list, one line tells how the last run ended, until another
    // run starts.
    void outcomeLineTellsHowTheRunEnded_data() {
        // Columns: the rows the run adds, its RunKind passed as an int, the message set on the
        // result, and the text the outcome line must start with.
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        // 1500 rows are shown as 1,500; the text goes on with the elapsed time, so only its start
        // is compared.
        QTest::newRow("read") << 1500 << int(RunKind::Success) << QString()
                              << QStringLiteral("Read 1,500 parameters in ");
        QTest::newRow("fault") << 0 << int(RunKind::Fault)
                               << QStringLiteral("Fault: Invalid parameter name (9005)")
                               << QStringLiteral("Fault: Invalid parameter name (9005)");
    }

    void outcomeLineTellsHowTheRunEnded() {
        QFETCH(int, rows);
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(QString, expected);
        HalyardApplication app;
        // The application's results are cleared first, so the row count reflects only this run.
        app.results().clear();
        MainWindow window(app);
        window.setDeviceNames({"lab-gateway"});
        window.setRunnerFactory([&]() -> std::shared_ptr<OperationRunner> {
            // Rows arrive in batches of 500, and the result set on the runner is what the window
            // reads to word the outcome line.
            auto runner = std::make_shared<FakeRunner>(
                std::vector<FakeRunner::Step>{FakeRunner::appendRows(app.results(), rows, 500)});
            RunResult result;
            result.outcome = RunOutcome::Completed;
            result.kind = static_cast<RunKind>(kind);
            result.message = message.toStdString();
            runner->setResult(result);
            return runner;
        });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.runOperation(ReadRequest());
        QVERIFY2(window.outcomeText().startsWith(expected), qPrintable(window.outcomeText()));
        const QLabel* line = test::Child<QLabel>(window, "outcomeLine");
        QVERIFY(line->isVisible());
        // The visible label is compared on its first 20 characters only.
        QVERIFY(line->text().startsWith(expected.left(20)));

        // A click that starts nothing leaves it, with the rows it tells of.
        window.handleTreeClick(window.parametersRoot());
        QVERIFY(window.outcomeText().startsWith(expected));
        // The rows the outcome line tells of are still in the list after that click.
        QCOMPARE(window.resultsModel()->rowCount(), rows);
    }

    // While a run goes on, the box says where it stands, for how long, and
    // how many rows came; the ticking needs no call from the run. Its texts
    // are never cut.
    void progressShowsStageTimeAndRows() {
        // A long stage text, so the check below that labels fit their text uses a line wider than
        // a short status.
        const std::string stage =
            "Connection request accepted \u00b7 waiting for the device at "
            "http://192.168.100.200:8080/acs";
        // 12,400 rows in batches of 4000, then a gate that keeps the run going while time passes.
        auto runner = std::make_shared<FakeRunner>(std::vector<FakeRunner::Step>{
            FakeRunner::statusLine(kCaption), FakeRunner::stage(stage),
            FakeRunner::appendRows(table_, 12400, 4000), FakeRunner::gate()});
        auto wait = makeDialog(runner);
        // The dialog reads the row count through this callback when its progress text updates.
        wait->setRowCounter([this] { return table_.rowCount(); });
        wait->begin();
        // The stage text, then on the next line the elapsed time, which starts with 0:0 in its
        // first seconds.
        const QString prefix = QString::fromStdString(stage) + QStringLiteral("\n0:0");
        QTRY_VERIFY2(wait->progressText().startsWith(prefix) &&
                         wait->progressText().endsWith(QStringLiteral(" \u00b7 12,400 parameters")),
                     qPrintable(wait->progressText()));
        // Reaching 0:01 while the runner sits at the gate and sends nothing proves that the clock
        // ticks on its own; the wait allows 4000 ms.
        QTRY_VERIFY_WITH_TIMEOUT(wait->progressText().contains(QStringLiteral("\n0:01 \u00b7 ")),
                                 4000);
        // Saves an image of the dialog for inspection; nothing checks it.
        wait->grab().save(QStringLiteral("/tmp/halyard-wait-progress.png"));
        // Each label must be at least as wide as its size hint, so its text is not cut.
        for (const char* name : {"statusLine", "progressLine"}) {
            const QLabel* label = test::Child<QLabel>(*wait, name);
            QVERIFY2(label->width() >= label->sizeHint().width(), name);
        }
        runner->openGate();
        QTRY_VERIFY(wait->ended());
        // At least one second passed, since 0:01 was shown before the gate opened.
        QVERIFY(wait->elapsedSeconds() >= 1.0);
        QCOMPARE(wait->result().kind, RunKind::Success);
    }

    // A run that ends without asking to close the box still closes it.
    void runEndWithoutCloseClosesTheBox() {
        // Only a status line: the script has no closeDialog step.
        auto runner = std::make_shared<FakeRunner>(
            std::vector<FakeRunner::Step>{FakeRunner::statusLine(kCaption)});
        auto wait = makeDialog(runner);
        QSignalSpy ended(wait.get(), &WaitDialog::runEnded);
        wait->begin();
        QTRY_COMPARE(ended.size(), 1);
        QVERIFY(!wait->isVisible());
        // The run ended with no message step, so no box is shown.
        QCOMPARE(boxes_->boxes().size(), 0);
    }

    // The next prompt offers the user name given last, never the password.
    void credentialsPromptKeepsTheLastUserName() {
        {
            // Accepting stores the user name for the next dialog to offer.
            CredentialsDialog first(QStringLiteral("Connect to CPE"));
            test::Child<QLineEdit>(first, "usernameEdit")->setText(QStringLiteral("support"));
            test::Child<QLineEdit>(first, "passwordEdit")->setText(QStringLiteral("pw"));
            first.accept();
        }
        CredentialsDialog next(QStringLiteral("Connect to CPE"));
        QCOMPARE(test::Child<QLineEdit>(next, "usernameEdit")->text(), QStringLiteral("support"));
        // The password is never carried over to the next dialog.
        QCOMPARE(test::Child<QLineEdit>(next, "passwordEdit")->text(), QString());
        next.show();
        QVERIFY(QTest::qWaitForWindowExposed(&next));
        // With the name already filled in, focus starts on the password field.
        QCOMPARE(QApplication::focusWidget(), test::Child<QLineEdit>(next, "passwordEdit"));
        {
            CredentialsDialog cancelled(QStringLiteral("Connect to CPE"));
            test::Child<QLineEdit>(cancelled, "usernameEdit")->setText(QStringLiteral("other"));
            // Rejecting leaves the stored name as it was.
            cancelled.reject();
        }
        CredentialsDialog after(QStringLiteral("Connect to CPE"));
        QCOMPARE(test::Child<QLineEdit>(after, "usernameEdit")->text(), QStringLiteral("support"));
    }

    void credentialsDialogHidesThePassword() {
        CredentialsDialog dialog(QStringLiteral("Enter the CPE's user name and password"));
        // Expects exactly two edits in child order, the user name first and then the password.
        auto edits = dialog.findChildren<QLineEdit*>();
        QCOMPARE(edits.size(), 2);
        QCOMPARE(edits[0]->echoMode(), QLineEdit::Normal);
        QCOMPARE(edits[1]->echoMode(), QLineEdit::Password);
        edits[0]->setText(QStringLiteral("admin"));
        edits[1]->setText(QStringLiteral("pw"));
        QCOMPARE(dialog.credentials().username, std::string("admin"));
        QCOMPARE(dialog.credentials().password, std::string("pw"));
        bool shown = false;
        for (auto* label : dialog.findChildren<QLabel*>()) {
            // The message passed to the constructor must appear as the text of one of the dialog's
            // labels.
            shown |= label->text() == QStringLiteral("Enter the CPE's user name and password");
        }
        QVERIFY(shown);
    }
};

QTEST_MAIN(WaitDialogTest)
#include "wait_dialog_test.moc"
