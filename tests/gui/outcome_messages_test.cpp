/*
 * Checks what a run's end looks like to the user: whether the outcome text reads as success or
 * failure, and which message boxes appear with which icon and text. One case drives a whole run
 * through MainWindow, with a FakeRunner whose single step writes a diagnostics object's rows into
 * the application's shared results table. The other cases call WaitDialog's static box builders
 * directly, with a run message or a connection problem. A MessageBoxRecorder collects the boxes
 * raised, so their number and content can be compared. The environment and the application are
 * built once and shared by every case.
 */
#include <QtTest>
#include <memory>

#include "gui/main/HalyardApplication.h"
#include "gui/main/MainWindow.h"
#include "gui/operations/WaitDialog.h"
#include "helpers/FakeRunner.h"
#include "helpers/MessageBoxRecorder.h"
#include "helpers/TestEnvironment.h"
#include "session/OperationRequests.h"

using namespace halyard;
using test::FakeRunner;

// What the window says once a run has ended: a failure is told as one.
class OutcomeMessagesTest : public QObject {
    Q_OBJECT

  private:
    // Declared before app_, so it is destroyed after it; both are created in initTestCase and live
    // for the whole test run.
    std::unique_ptr<test::TestEnvironment> env_;
    std::unique_ptr<HalyardApplication> app_;

  private slots:
    // Runs once before the first case; the environment is set up before the application is
    // constructed.
    void initTestCase() {
        env_ = std::make_unique<test::TestEnvironment>();
        app_ = std::make_unique<HalyardApplication>();
    }

    // The device ran the diagnostic and left its DiagnosticsState: an
    // Error_ one is a failure with a warning naming the device.
    void diagnosticsStateDecidesTheOutcome_data() {
        // ping picks the IPPingDiagnostics object over TraceRouteDiagnostics, state is the
        // DiagnosticsState value written, outcome is a prefix the outcome text must start with,
        // and warned says whether exactly one warning box is expected.
        QTest::addColumn<bool>("ping");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<bool>("warned");
        // A Complete state expects only the "finished in" prefix, so the time that follows it is
        // not checked, and no box at all.
        QTest::newRow("ping completed") << true << "Complete"
                                        << "Ping finished in " << false;
        // Each Error_ state has its own sentence, checked here once for ping and once for trace
        // route.
        QTest::newRow("ping, name not resolved")
            << true << "Error_CannotResolveHostName"
            << "Ping failed: the device could not resolve the host name" << true;
        QTest::newRow("trace route, too many hops")
            << false << "Error_MaxHopCountExceeded"
            << "Trace route failed: the host was not reached within the maximum hop count" << true;
        QTest::newRow("trace route completed") << false << "Complete"
                                               << "Trace route finished in " << false;
    }

    void diagnosticsStateDecidesTheOutcome() {
        QFETCH(bool, ping);
        QFETCH(QString, state);
        QFETCH(QString, outcome);
        QFETCH(bool, warned);
        test::MessageBoxRecorder boxes;
        // A fresh window per row, but over the same application and so over the same results
        // table.
        MainWindow window(*app_);
        // This device name must reappear in the warning text.
        window.setDeviceNames({"Lab gateway"});
        // Held by reference because the runner's step writes into it, and it is emptied at the end
        // so the next row starts with no rows.
        ResultsTable& table = app_->results();
        const std::string object = ping ? "InternetGatewayDevice.IPPingDiagnostics."
                                        : "InternetGatewayDevice.TraceRouteDiagnostics.";
        const std::string value = state.toStdString();
        // The factory captures object, value and table by reference; the checks right after
        // runOperation rely on the run having finished inside that call, while they are still in
        // scope.
        window.setRunnerFactory([&]() -> std::shared_ptr<OperationRunner> {
            // One step appends the DiagnosticsState row and a Host row. For the first row, for
            // example, the name written is
            // InternetGatewayDevice.IPPingDiagnostics.DiagnosticsState with the value Complete.
            return std::make_shared<FakeRunner>(std::vector<FakeRunner::Step>{[&](FakeRunner&) {
                table.appendRow(object + "DiagnosticsState", value);
                table.appendRow(object + "Host", "nowhere.example");
            }});
        });
        // Both settings are filled so that either request can be built; each row uses only one of
        // them.
        PingSettings pingSettings;
        pingSettings.host = "nowhere.example";
        TraceRouteSettings traceSettings;
        traceSettings.host = "nowhere.example";
        window.runOperation(ping ? MakePingRequest(pingSettings)
                                 : MakeTraceRouteRequest(traceSettings));
        // On failure the actual outcome text is printed, which shows what the prefix missed.
        QVERIFY2(window.outcomeText().startsWith(outcome), qPrintable(window.outcomeText()));
        const auto shown = boxes.boxes();
        // A success must raise no box and a failure exactly one.
        QCOMPARE(shown.size(), warned ? 1 : 0);
        if (warned) {
            QCOMPARE(shown[0].icon, QMessageBox::Warning);
            // The warning opens with the same sentence as the outcome text and also names the
            // device.
            QVERIFY(shown[0].text.startsWith(outcome));
            QVERIFY(shown[0].text.contains(QStringLiteral("Lab gateway")));
        }
        // Empties the shared table so that the next row's run starts from nothing.
        table.clear();
    }

    // The run's own messages: a success stays plain, a failure is a warning
    // naming the device, a refused ACS login says what to correct.
    void messagesOfARun() {
        // text is the run's raw message, icon the expected box icon, and shown a prefix the box
        // text must start with.
        const struct {
            const char* text;
            QMessageBox::Icon icon;
            const char* shown;
        } cases[] = {
            {"Success: Reboot performed.", QMessageBox::Information, "Success: Reboot performed."},
            {"Error: No Reply From CPE", QMessageBox::Warning,
             "\"Lab gateway\": Error: No Reply From CPE"},
            {"Fault: Authorization failed.", QMessageBox::Warning,
             "\"Lab gateway\" could not log in to Halyard: it presented an ACS user name or "
             "password other than the ones on the device's ACS page"},
        };
        // Each message goes straight to the static builder, with no window and no run.
        for (const auto& c : cases) {
            const MessageBoxes::Box box =
                WaitDialog::OutcomeBox(QString::fromLatin1(c.text), QStringLiteral("Lab gateway"));
            QCOMPARE(box.icon, c.icon);
            // Only a prefix is compared, so the wording after it may change freely.
            QVERIFY2(box.text.startsWith(QString::fromLatin1(c.shown)), qPrintable(box.text));
        }
    }

    // A refused request and a silent device read differently, both warnings
    // naming the device and its address.
    void connectionProblems() {
        // seconds is the wait passed to the builder. In the NoSession rows, 90 makes the text name
        // the wait, while 0 gives a sentence without any time that goes on with "It may".
        const struct {
            ConnectionProblem problem;
            unsigned seconds;
            const char* shown;
        } cases[] = {
            {ConnectionProblem::Refused, 0,
             "\"Lab gateway\" at 192.0.2.1:7547 refused the connection request"},
            {ConnectionProblem::NoReply, 0,
             "\"Lab gateway\" at 192.0.2.1:7547 gave no answer to the connection request"},
            {ConnectionProblem::NoSession, 90,
             "\"Lab gateway\" at 192.0.2.1:7547 accepted the connection request but opened no "
             "session with Halyard within 90 seconds."},
            {ConnectionProblem::NoSession, 0,
             "\"Lab gateway\" at 192.0.2.1:7547 accepted the connection request but opened no "
             "session with Halyard. It may"},
        };
        for (const auto& c : cases) {
            const MessageBoxes::Box box =
                WaitDialog::ConnectionProblemBox(c.problem, QStringLiteral("Lab gateway"),
                                                 QStringLiteral("192.0.2.1:7547"), c.seconds);
            // Every kind of connection problem is a warning.
            QCOMPARE(box.icon, QMessageBox::Warning);
            QVERIFY2(box.text.startsWith(QString::fromLatin1(c.shown)), qPrintable(box.text));
        }
    }
};

// Generates main(), which creates the Qt application object QtTest needs and runs the private
// slots in order; the moc include after it supplies the Q_OBJECT code for a class defined in a
// .cpp file.
QTEST_MAIN(OutcomeMessagesTest)
#include "outcome_messages_test.moc"
