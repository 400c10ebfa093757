// Every read kept and compared in the window, against halyard-cpe-sim
// in-process: reads around an added instance and a set, "Compare with..."
// on the results, the kinds filtered and tinted, an earlier read shown as it
// was, the differences exported; a history that cannot be used is a warning.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <fstream>
#include <memory>
#include <set>

#include "gui/history/CompareDialog.h"
#include "gui/history/DifferencesModel.h"
#include "gui/history/HistoryKeeper.h"
#include "gui/history/StoredReadDialog.h"
#include "gui/logs/ExportFileDialog.h"
#include "gui/main/HalyardApplication.h"
#include "gui/main/MainWindow.h"
#include "gui/main/ResultsMenu.h"
#include "gui/main/ResultsModel.h"
#include "gui/main/ResultsView.h"
#include "gui/operations/RunnerReaper.h"
#include "gui/operations/WaitDialog.h"
#include "helpers/Child.h"
#include "helpers/MessageBoxRecorder.h"
#include "helpers/TestEnvironment.h"
#include "helpers/TreeLeaf.h"
#include "session/OperationRequests.h"
#include "session/OperationRun.h"
#include "sim/CpeSimulator.h"
#include "store/DeviceProfile.h"

using namespace halyard;

namespace {

// Path prefix ending in a dot; parameter names are formed by appending to it, e.g. kConnection +
// "Name".
const QString kConnection =
    QStringLiteral("InternetGatewayDevice.WANDevice.1.WANConnectionDevice.1.WANIPConnection.1.");
// Instance 1 of this table has names starting with kPortMapping + "1.".
const QString kPortMapping = kConnection + QStringLiteral("PortMapping.");

// "kind name" of the entries the dialog's list shows.
std::set<QString> Shown(const DifferencesModel& model) {
    // A set makes the comparison independent of row order; entries read like "changed <name>".
    std::set<QString> entries;
    for (int row = 0; row < model.rowCount(); ++row) {
        entries.insert(model.index(row, 0).data().toString() + QLatin1Char(' ') +
                       model.index(row, 1).data().toString());
    }
    return entries;
}

}  // namespace

// Drives a real MainWindow against a simulator in this process; one simulator and application
// serve both tests, while each test builds its own window and history file.
class HistoryCompareTest : public QObject {
    Q_OBJECT

  private:
    // Made first, so the XDG folders point at the temporary folder before the application reads
    // them.
    std::unique_ptr<test::TestEnvironment> env_;
    std::unique_ptr<HalyardApplication> app_;
    std::unique_ptr<test::MessageBoxRecorder> boxes_;
    std::unique_ptr<CpeSimulator> sim_;
    std::unique_ptr<HistoryKeeper> history_;
    std::unique_ptr<MainWindow> window_;
    ResultsMenu* menu_ = nullptr;
    // Given for every device name by the runner factory; filled in initTestCase once the
    // simulator's port is known.
    DeviceProfile profile_;

    // The old window is destroyed before the HistoryKeeper it points at is replaced.
    void makeWindow(const std::filesystem::path& historyFile) {
        window_.reset();
        history_ = std::make_unique<HistoryKeeper>(historyFile, HistoryLimits{});
        window_ = std::make_unique<MainWindow>(*app_);
        window_->setDeviceNames({"sim"});
        // Each run gets a fresh OperationRun; the last callback tells the simulator the port the
        // ACS actually bound, since profile_ asks for port 0.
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
            // Lets the run accept the ACS port "0" set in profile_.
            runOptions.acceptPortZero = true;
            return std::make_shared<OperationRun>(env, runOptions);
        });
        window_->setHistoryKeeper(history_.get());
        menu_ = new ResultsMenu(*window_, app_->parameterTypes());
    }

    // Runs the request, or the tree's leaf, and returns once it has ended; a
    // run still going after the deadline is stopped, so a failure never hangs.
    template <class Start>
    void runToEnd(Start start) {
        // start() returns only after the run's wait dialog has closed; this single-shot timer
        // fires inside that wait and stops every wait dialog, so a hung run still ends.
        QTimer deadline;
        deadline.setSingleShot(true);
        connect(&deadline, &QTimer::timeout, this, [this] {
            for (auto* wait : window_->findChildren<WaitDialog*>()) wait->stop();
        });
        deadline.start(30000);
        start();
        // A timer still active means the run ended before the 30-second deadline.
        QVERIFY2(deadline.isActive(), "the operation did not end in time");
        // The window is done, but the simulator may still be finishing its session; the next step
        // needs it idle.
        QVERIFY(sim_->waitIdle(std::chrono::seconds(10)));
    }
    void readWanDevice() {
        runToEnd([this] {
            window_->handleTreeClick(
                test::Leaf(window_->parametersRoot(), QStringLiteral("WAN Device")));
        });
    }

    // A right click on the row of this name, choosing the entry of this text.
    void chooseOnRow(const QString& name, const QString& entry) {
        ResultsView* view = window_->resultsView();
        int at = -1;
        // Scans all rows, so the last row with this name is chosen.
        for (int i = 0; i < view->model()->rowCount(); ++i) {
            if (view->model()->index(i, 0).data().toString() == name) at = i;
        }
        QVERIFY2(at >= 0, qPrintable(name));
        const QModelIndex index = view->model()->index(at, 0);
        view->scrollTo(index);
        bool found = false;
        // The hook stands in for showing the menu: it returns the action to trigger, or nullptr
        // when no entry has this text.
        ResultsMenu::setChooseHook([&](QMenu& menu) -> QAction* {
            for (QAction* action : menu.actions()) {
                if (action->text() == entry) {
                    found = true;
                    return action;
                }
            }
            return nullptr;
        });
        // Goes through runToEnd because the chosen entry may start an operation.
        runToEnd([&] { menu_->showAt(view->visualRect(index).center()); });
        // Cleared so a later menu is not answered by this lambda, which refers to locals of this
        // call.
        ResultsMenu::setChooseHook({});
        QVERIFY2(found, qPrintable(entry));
    }

  private slots:
    void initTestCase() {
        env_ = std::make_unique<test::TestEnvironment>();
        app_ = std::make_unique<HalyardApplication>();
        boxes_ = std::make_unique<test::MessageBoxRecorder>();
        SimOptions options;
        // Port 0 here is a placeholder; each run sets the real ACS URL through the factory's
        // callback.
        options.acsUrl = "http://127.0.0.1:0/acs/";
        options.listenPort = 0;
        options.crUsername = "cpe";
        options.crPassword = "secret";
        // No wait before retries, so a failed session does not slow the test.
        options.retryMinWaitSeconds = 0;
        // Discards the simulator's log lines.
        options.logSink = [](const std::string&) {};
        sim_ = std::make_unique<CpeSimulator>(options);
        std::string error;
        QVERIFY2(sim_->start(&error), error.c_str());
        profile_.ACSPort = "0";
        profile_.ACSPath = "/acs";
        profile_.CPEAddress = "127.0.0.1";
        // The connection-request address, port and credentials match the simulator's listener and
        // its crUsername/crPassword.
        profile_.CPEPort = std::to_string(sim_->connectionRequestPort());
        profile_.CPEPath = "/";
        profile_.CPEUsername = "cpe";
        profile_.CPEPassword = "secret";
    }

    // Window and history go first, then the reaper joins runner threads still ending, and only
    // then is the simulator they talk to stopped.
    void cleanupTestCase() {
        window_.reset();
        history_.reset();
        RunnerReaper::instance().joinAll();
        if (sim_) sim_->stop();
    }

    // Hooks set in a test capture its locals by reference, so they are cleared after every test.
    void cleanup() {
        CompareDialog::Modal::set({});
        StoredReadDialog::Modal::set({});
        ExportFileDialog::setHook({});
        boxes_->clear();
    }

    void readsAroundAnAddedInstanceAndASetCompareAsExactlyThose() {
        makeWindow(std::filesystem::path(env_->path().toStdString()) / "history.sqlite");
        // No read has been kept yet, so comparing is not offered.
        QVERIFY(!window_->canCompare());
        readWanDevice();  // the first read
        // Adding an instance reads the branch again: the second read.
        chooseOnRow(kPortMapping, QStringLiteral("Add instance"));
        runToEnd([this] {
            window_->runOperation(MakeSetRequest(
                (kConnection + QStringLiteral("Name")).toStdString(), "xsd:string", "wan_renamed"));
        });
        readWanDevice();  // the third
        // Three reads of the branch are now kept.
        QVERIFY(window_->canCompare());

        const QString exported = env_->path() + QStringLiteral("/differences.csv");
        bool shown = false;
        // Stands in for exec(): the dialog is inspected here and the returned code ends it.
        CompareDialog::Modal::set([&](CompareDialog& dialog) -> int {
            shown = true;
            DifferencesModel& model = *dialog.differences();
            // At first the previous read of the path: only the set since.
            [&] {
                QCOMPARE(dialog.newerRead()->path, std::string("InternetGatewayDevice.WANDevice."));
            }();
            // The default earlier read is the second one, taken after the instance was added, so
            // only the set differs.
            const std::set<QString> setOnly = {QStringLiteral("changed ") + kConnection +
                                               QStringLiteral("Name")};
            [&] { QCOMPARE(Shown(model), setOnly); }();
            // Columns are kind, name, old value, new value; row 0 is the only row shown.
            const QString changedOld = model.index(0, 2).data().toString();
            const QString changedNew = model.index(0, 3).data().toString();
            [&] {
                QCOMPARE(changedOld, QStringLiteral("wan_ip"));
                QCOMPARE(changedNew, QStringLiteral("wan_renamed"));
            }();
            // The tint of a changed row, compared below with that of an added row.
            const QColor changedTint = model.index(0, 1).data(Qt::BackgroundRole).value<QColor>();

            // The first read, from the list: the instance too.
            QComboBox* earlier = test::Child<QComboBox>(dialog, "earlierReads");
            // Two earlier reads are listed; index 1 is the first read, taken before the instance
            // existed.
            [&] { QCOMPARE(earlier->count(), 2); }();
            earlier->setCurrentIndex(1);
            // Besides the set, adding the instance changed PortMappingNumberOfEntries; the added
            // rows are collected below because their count depends on the simulator.
            std::set<QString> expected = {
                QStringLiteral("changed ") + kConnection + QStringLiteral("Name"),
                QStringLiteral("changed ") + kConnection +
                    QStringLiteral("PortMappingNumberOfEntries")};
            std::size_t added = 0;
            QColor addedTint;
            for (int row = 0; row < model.rowCount(); ++row) {
                const QString name = model.index(row, 1).data().toString();
                if (model.index(row, 0).data().toString() == QStringLiteral("added") &&
                    name.startsWith(kPortMapping + QStringLiteral("1."))) {
                    expected.insert(QStringLiteral("added ") + name);
                    addedTint = model.index(row, 1).data(Qt::BackgroundRole).value<QColor>();
                    ++added;
                }
            }
            [&] {
                QCOMPARE(Shown(model), expected);
                QVERIFY(expected.count(QStringLiteral("added ") + kPortMapping +
                                       QStringLiteral("1.PortMappingProtocol")));
                // The new instance brings more than five parameters.
                QVERIFY(added > 5);
                QVERIFY(addedTint != changedTint);
                // With, say, 8 added rows the summary must contain "2 changed, 8 added, 0
                // removed".
                QVERIFY(dialog.summary().contains(
                    QStringLiteral("2 changed, %1 added, 0 removed").arg(added)));
            }();

            // Each kind has its filter; the unchanged rows show on request.
            const int differences = model.rowCount();
            test::Child<QCheckBox>(dialog, "addedFilter")->setChecked(false);
            // With added rows hidden, only the two changed rows remain.
            [&] { QCOMPARE(model.rowCount(), 2); }();
            test::Child<QCheckBox>(dialog, "addedFilter")->setChecked(true);
            test::Child<QCheckBox>(dialog, "unchangedFilter")->setChecked(true);
            // Showing unchanged rows must add rows to the differences.
            [&] { QVERIFY(model.rowCount() > differences); }();
            test::Child<QCheckBox>(dialog, "unchangedFilter")->setChecked(false);

            // The earlier read as it was, read-only and labelled with its time.
            bool stored = false;
            // Stands in for the stored-read dialog's exec(); Rejected closes it.
            StoredReadDialog::Modal::set([&](StoredReadDialog& read) -> int {
                stored = true;
                QTableWidget* table = read.table();
                const QString label = test::Child<QLabel>(read, "readLabel")->text();
                [&] {
                    QVERIFY(label.contains(KeptReadTime(read.read().info)));
                    QVERIFY(label.contains(QStringLiteral("read-only")));
                    QVERIFY(table->editTriggers() == QAbstractItemView::NoEditTriggers);
                    // The table shows every row the stored read recorded.
                    QCOMPARE(static_cast<std::size_t>(table->rowCount()),
                             read.read().info.rowCount);
                    QVERIFY(
                        !table->findItems(kConnection + QStringLiteral("Name"), Qt::MatchExactly)
                             .isEmpty());
                    // The first read was taken before the instance was added, so its path is
                    // absent.
                    QVERIFY(table->findItems(kPortMapping + QStringLiteral("1."), Qt::MatchExactly)
                                .isEmpty());
                }();
                return int(QDialog::Rejected);
            });
            dialog.showOlderRead();
            [&] { QVERIFY(stored); }();

            // Answers the save dialog with the export path, so the CSV lands in the temporary
            // folder.
            ExportFileDialog::setHook([&](const QString&) {
                return std::optional<ExportFileDialog::Choice>({exported, 0});
            });
            dialog.exportDifferences();
            return int(QDialog::Rejected);
        });
        // From the results list's right-click menu.
        chooseOnRow(kConnection + QStringLiteral("Name"), QStringLiteral("Compare with..."));
        QVERIFY(shown);
        std::ifstream in(exported.toStdString(), std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
        // rfind with position 0 checks that the file starts with the header.
        QVERIFY2(text.rfind("Change,Name,Old Value,New Value,", 0) == 0, text.c_str());
        QVERIFY2(text.find("changed," + (kConnection + QStringLiteral("Name")).toStdString() +
                           ",wan_ip,wan_renamed,") != std::string::npos,
                 text.c_str());
        // The new instance's own path appears as an added row.
        QVERIFY(text.find("added," + kPortMapping.toStdString() + "1.,") != std::string::npos);
        // Any box mentioning the history would mean the history could not be used.
        for (const QString& box : boxes_->texts()) {
            QVERIFY2(!box.contains(QStringLiteral("history")), qPrintable(box));
        }
    }

    // A file that is not a history: the read shows its rows, the operator is
    // warned once, and the file is left as it was.
    void aHistoryThatCannotBeUsedIsAWarning() {
        // 4096 bytes of 'q' make a file that is not a usable history.
        const auto file = std::filesystem::path(env_->path().toStdString()) / "foreign.sqlite";
        {
            std::ofstream out(file, std::ios::binary);
            out << std::string(4096, 'q');
        }
        makeWindow(file);
        readWanDevice();
        QVERIFY(window_->resultsModel()->rowCount() > 0);
        // The warning may come after the read returns, so QTRY_VERIFY runs events until it
        // appears.
        QTRY_VERIFY(!boxes_->texts().isEmpty());
        readWanDevice();
        history_->flush();
        // The second read gets the same chance to warn before the count below.
        QCoreApplication::processEvents();
        const QStringList texts = boxes_->texts();
        // Two reads, yet exactly one warning: the operator is told once.
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts.first().contains(QStringLiteral("is damaged or not a Halyard history")),
                 qPrintable(texts.first()));
        std::ifstream in(file, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
        // The bytes are unchanged, so the unusable file was neither overwritten nor repaired.
        QCOMPARE(bytes, std::string(4096, 'q'));
    }
};

// Creates the application object QTest needs and runs every private slot as a test.
QTEST_MAIN(HistoryCompareTest)
#include "history_compare_test.moc"
