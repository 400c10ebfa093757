/*
 * Checks exporting the results list to a file and printing it as an HTML report, through the main
 * window's buttons and methods. Hooks answer for the save dialog and the printer. The dialog hook
 * picks the file and filter and records the suggested name, and the printer hooks say whether a
 * printer exists, record the printed HTML and record the URLs opened. A MessageBoxRecorder records
 * boxes and gives preset answers. Each case gets a fresh, shown window over three standard rows,
 * and the hooks are cleared after it.
 */
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>
#include <memory>
#include <optional>

#include "gui/logs/ExportFileDialog.h"
#include "gui/logs/ReportPrinter.h"
#include "gui/main/HalyardApplication.h"
#include "gui/main/MainWindow.h"
#include "gui/main/ResultsModel.h"
#include "gui/main/ResultsView.h"
#include "helpers/Child.h"
#include "helpers/MessageBoxRecorder.h"
#include "helpers/TestEnvironment.h"
#include "results/ResultsExport.h"
#include "results/ResultsReport.h"
#include "store/SettingsRegistry.h"
#include "store/UiPreferences.h"

using namespace halyard;

namespace {

// Gives a marker text when the file can't be opened, so a missing file shows up as a mismatch in
// the comparison.
QByteArray ReadAll(const QString& file) {
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
}

// Places an existing file for the replace question.
void WriteAll(const QString& file, const QByteArray& bytes) {
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(bytes);
}

// ReportPath's location as text, or a marker when it gives none, so checks against it fail
// visibly.
QString ReportFile() {
    const auto file = ReportPath(nullptr);
    return file ? QString::fromStdString(file->string()) : QStringLiteral("<no report folder>");
}

}  // namespace

class ResultsOutputTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<test::TestEnvironment> env_;
    std::unique_ptr<HalyardApplication> app_;
    // Lives for the whole run; init empties what it recorded.
    std::unique_ptr<test::MessageBoxRecorder> boxes_;
    std::unique_ptr<MainWindow> window_;
    // Exported files go here; QTemporaryDir removes the folder when it is destroyed.
    QTemporaryDir out_;
    // Filled by the hooks and reset by init before each case.
    int dialogs_ = 0;
    QString suggested_;
    QList<QString> printed_;
    QList<QUrl> browsed_;

    // Installs the dialog hook. Each call is counted and records the suggested path, then returns
    // file with filter, or no choice when file is empty, which is how a cancelled dialog is given.
    void chooseFile(const QString& file, int filter = kCsvFilter) {
        ExportFileDialog::setHook(
            [this, file,
             filter](const QString& suggested) -> std::optional<ExportFileDialog::Choice> {
                ++dialogs_;
                suggested_ = suggested;
                if (file.isEmpty()) return std::nullopt;
                return ExportFileDialog::Choice{file, filter};
            });
    }

    // Clicks 5 px inside the section's left edge at mid-height, so the click lands on that
    // column's header. One click sorts ascending and a second click descending, as the cases below
    // use.
    void clickHeader(int column) {
        QHeaderView* header = window_->resultsView()->horizontalHeader();
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    }

    // The hooks in order: whether a printer exists; printing, which records the HTML and returns
    // printWorks; and opening a URL, which records it and reports success.
    void useHooks(bool hasPrinter, bool printWorks = true) {
        ReportPrinter::setHooks({[hasPrinter] { return hasPrinter; },
                                 [this, printWorks](const QString& html) {
                                     printed_ << html;
                                     return printWorks;
                                 },
                                 [this](const QUrl& url) {
                                     browsed_ << url;
                                     return true;
                                 }});
    }

    QString path(const char* name) const { return out_.filePath(QString::fromLatin1(name)); }

  private slots:
    void initTestCase() {
        env_ = std::make_unique<test::TestEnvironment>();
        // Without a runtime folder the report goes to a folder of its own in
        // $TMPDIR: keep it inside this test's folder.
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", env_->path().toLocal8Bit());
        app_ = std::make_unique<HalyardApplication>();
        boxes_ = std::make_unique<test::MessageBoxRecorder>();
    }

    // A new window for each case, shown and exposed so that header clicks hit real geometry;
    // operation requests are dropped.
    void init() {
        boxes_->clear();
        dialogs_ = 0;
        printed_.clear();
        browsed_.clear();
        window_ = std::make_unique<MainWindow>(*app_);
        window_->setRunOperationHook([](const OperationRequest&) {});
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        fillRows();
    }

    // Three rows chosen for export checks: a plain value, one holding both the comma separator and
    // quotes, and an empty one.
    void fillRows() {
        app_->results().clear();
        app_->results().appendRow("InternetGatewayDevice.Time.NTPServer1", "pool.ntp.org");
        app_->results().appendRow("InternetGatewayDevice.DeviceInfo.Description", "Home, \"Fast\"");
        app_->results().appendRow("InternetGatewayDevice.LANDevice.1.Name", "");
        window_->resultsModel()->refresh();
    }

    // The window goes first, then both hooks are set empty so the next case starts with none.
    void cleanup() {
        window_.reset();
        ExportFileDialog::setHook({});
        ReportPrinter::setHooks({});
    }

    // Header, then the rows in the order shown after a sort, quoted where a
    // field holds the separator or a quote.
    void exportWritesTheSortedRows() {
        // Name ascending gives the order Description, LANDevice, Time.
        clickHeader(0);
        chooseFile(path("sorted.csv"));
        QTest::mouseClick(test::Child<QPushButton>(*window_, "exportButton"), Qt::LeftButton);
        QCOMPARE(dialogs_, 1);
        // Home, "Fast" holds a comma and quotes, so the field is wrapped in quotes with each inner
        // quote doubled. The empty value stays an empty field, and lines end in CRLF.
        QCOMPARE(
            ReadAll(path("sorted.csv")),
            QByteArray("Name,Value\r\n"
                       "InternetGatewayDevice.DeviceInfo.Description,\"Home, \"\"Fast\"\"\"\r\n"
                       "InternetGatewayDevice.LANDevice.1.Name,\r\n"
                       "InternetGatewayDevice.Time.NTPServer1,pool.ntp.org\r\n"));
        QVERIFY(boxes_->boxes().isEmpty());
    }

    // Values a device chose that a spreadsheet would run as formulas get a
    // leading "'" in the file, and the save dialog says so.
    void exportNeutralizesFormulasAndSaysSo_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("expected");
        // Values starting with =, +, - or @ get a leading '. A = later in the value, as in a=b,
        // leaves it alone. The formula that holds quotes is still quoted, with the ' inside the
        // quotes.
        QTest::newRow("csv") << "formulas.csv"
                             << QByteArray(
                                    "Name,Value\r\n"
                                    "X.At,'@SUM(1)\r\n"
                                    "X.Formula,\"'=HYPERLINK(\"\"http://x\"\")\"\r\n"
                                    "X.Minus,'-2\r\n"
                                    "X.Plain,a=b\r\n"
                                    "X.Plus,'+1\r\n");
        // The same marking with a tab separator and LF line ends; quoting still applies to the
        // value holding quotes.
        QTest::newRow("tab separated") << "formulas.txt"
                                       << QByteArray(
                                              "Name\tValue\n"
                                              "X.At\t'@SUM(1)\n"
                                              "X.Formula\t\"'=HYPERLINK(\"\"http://x\"\")\"\n"
                                              "X.Minus\t'-2\n"
                                              "X.Plain\ta=b\n"
                                              "X.Plus\t'+1\n");
    }

    void exportNeutralizesFormulasAndSaysSo() {
        QFETCH(QString, file);
        QFETCH(QByteArray, expected);
        app_->results().clear();
        app_->results().appendRow("X.Formula", "=HYPERLINK(\"http://x\")");
        app_->results().appendRow("X.Plus", "+1");
        app_->results().appendRow("X.Minus", "-2");
        app_->results().appendRow("X.At", "@SUM(1)");
        app_->results().appendRow("X.Plain", "a=b");
        window_->resultsModel()->refresh();
        clickHeader(0);
        chooseFile(path(file.toUtf8().constData()));
        window_->exportResults();
        QCOMPARE(ReadAll(path(file.toUtf8().constData())), expected);

        // The note is checked on a QFileDialog built here, apart from the export run above.
        QFileDialog dialog;
        ExportFileDialog::addFormulaNote(dialog);
        auto* note = dialog.findChild<QLabel*>(QStringLiteral("formulaNote"));
        QVERIFY(note);
        QCOMPARE(note->text(), ExportFileDialog::formulaNote());
        QVERIFY(note->text().contains(QStringLiteral("leading '")));
    }

    // A device may send texts that are not UTF-8: the file holds the bytes it
    // sent, not the replacement characters the list shows in their place.
    void exportAndReportKeepTheDevicesBytes() {
        useHooks(true);
        // The name and the value hold bytes that are not UTF-8; both the file and the report must
        // carry them unchanged.
        app_->results().appendRow("InternetGatewayDevice.DeviceInfo.Manufacturer\xFF", "Caf\xE9");
        window_->resultsModel()->refresh();
        // Value ascending by bytes puts the empty value first, then Caf..., Home..., and
        // pool.ntp.org.
        clickHeader(1);  // Value, ascending
        chooseFile(path("bytes.csv"));
        window_->exportResults();
        QCOMPARE(
            ReadAll(path("bytes.csv")),
            QByteArray("Name,Value\r\n"
                       "InternetGatewayDevice.LANDevice.1.Name,\r\n"
                       "InternetGatewayDevice.DeviceInfo.Manufacturer\xFF,Caf\xE9\r\n"
                       "InternetGatewayDevice.DeviceInfo.Description,\"Home, \"\"Fast\"\"\"\r\n"
                       "InternetGatewayDevice.Time.NTPServer1,pool.ntp.org\r\n"));
        // The report holds the same raw bytes inside its table cells.
        window_->printResults();
        const QByteArray html = ReadAll(ReportFile());
        QVERIFY(html.contains(">InternetGatewayDevice.DeviceInfo.Manufacturer\xFF</td>"));
        QVERIFY(html.contains(">Caf\xE9</td>"));
        QVERIFY(boxes_->boxes().isEmpty());
    }

    // The extension decides regardless of case; without one, the filter does.
    void exportSeparatorFollowsExtensionThenFilter_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QByteArray>("header");
        QTest::newRow("csv") << "a.csv" << kTsvFilter << QByteArray("Name,Value\r\n");
        QTest::newRow("TXT") << "b.TXT" << kCsvFilter << QByteArray("Name\tValue\n");
        // b.TXT gives tab separation even though the filter says CSV; c has no extension, so the
        // text filter decides.
        QTest::newRow("none, text filter") << "c" << kTsvFilter << QByteArray("Name\tValue\n");
    }

    void exportSeparatorFollowsExtensionThenFilter() {
        QFETCH(QString, name);
        QFETCH(int, filter);
        QFETCH(QByteArray, header);
        chooseFile(out_.filePath(name), filter);
        window_->exportResults();
        QVERIFY(ReadAll(out_.filePath(name)).startsWith(header));
    }

    void cancelledExportWritesNothing() {
        // The file list taken before the export shows that the cancelled export added nothing.
        const QStringList before = QDir(out_.path()).entryList(QDir::Files);
        chooseFile({});
        window_->exportResults();
        QCOMPARE(dialogs_, 1);
        QVERIFY(boxes_->boxes().isEmpty());
        QCOMPARE(QDir(out_.path()).entryList(QDir::Files), before);
    }

    void failedWriteIsReported() {
        // The folder does not exist, so the write fails; the warning names the full path and no
        // file is left behind.
        const QString file = path("no-such-folder/results.csv");
        chooseFile(file);
        window_->exportResults();
        const auto shown = boxes_->boxes();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].icon, QMessageBox::Warning);
        QCOMPARE(shown[0].title, QStringLiteral("Halyard"));
        QVERIFY2(shown[0].text.contains(file), qPrintable(shown[0].text));
        QVERIFY(!QFile::exists(file));
    }

    void replacingAFileIsAskedAndNoKeepsIt() {
        const QString file = path("kept.csv");
        // An existing file: answering No must keep its bytes, and answering Yes replaces them with
        // the export.
        WriteAll(file, "operator's own data\n");
        chooseFile(file);
        boxes_->setNextAnswer(QMessageBox::No);
        window_->exportResults();
        const auto shown = boxes_->boxes();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text,
                 file + QStringLiteral(" already exists.\nDo you want to replace it?"));
        QCOMPARE(shown[0].buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(ReadAll(file), QByteArray("operator's own data\n"));

        boxes_->setNextAnswer(QMessageBox::Yes);
        window_->exportResults();
        QVERIFY(ReadAll(file).startsWith("Name,Value\r\nInternetGatewayDevice.Time.NTPServer1,"));
    }

    // The save dialog opens on "<device>-<operation>.csv", in the home folder
    // at first and then where the last export went; the report names the device.
    void exportSuggestsTheDeviceAndOperationInTheLastFolder() {
        // The settings store sits in this test's folder, and it holds the folder of the last
        // export.
        SettingsRegistry registry(std::filesystem::path(path("settings.sqlite").toStdString()));
        UiPreferences preferences(registry);
        window_->setPreferences(&preferences);
        window_->setDeviceNames({"Lab/Bench"});
        // Clicking the first child of the parameters root picks the operation whose name, Device
        // Info, goes into the suggested name. The rows are filled again afterwards so the export
        // has the three standard rows.
        window_->handleTreeClick(window_->parametersRoot()->child(0));
        fillRows();

        chooseFile(path("first.csv"));
        window_->exportResults();
        // The slash in Lab/Bench becomes _ in the file name but stays in the report. The first
        // suggestion is in the home folder; once first.csv has been written into out_, the next
        // suggestion uses out_.
        QCOMPARE(suggested_, QDir::home().filePath(QStringLiteral("Lab_Bench-Device Info.csv")));
        window_->exportResults();
        QCOMPARE(suggested_, out_.filePath(QStringLiteral("Lab_Bench-Device Info.csv")));

        useHooks(true);
        window_->printResults();
        QVERIFY(ReadAll(ReportFile()).contains("<div><b>Device: Lab/Bench</b></div>"));
        window_->setPreferences(nullptr);
    }

    // Written to the report file, rows as shown (sorted descending here), and
    // that same page is what goes to the printer.
    void printWritesTheReportInDisplayOrder() {
        useHooks(true);
        clickHeader(1);
        // Descending by value gives pool.ntp.org, then Home, "Fast", then the empty value, which
        // the report writes as &nbsp;.
        clickHeader(1);  // Value, descending
        // Removing the old report makes sure that the file read below was written by this print.
        QFile::remove(ReportFile());
        QTest::mouseClick(test::Child<QPushButton>(*window_, "printButton"), Qt::LeftButton);
        const QByteArray html = ReadAll(ReportFile());
        QVERIFY(html.contains("Displayed items: 3</b>"));
        const qsizetype ntp =
            html.indexOf("<td style=\"border:1px solid black\">pool.ntp.org</td>");
        const qsizetype home = html.indexOf("Home, &quot;Fast&quot;");
        const qsizetype empty = html.indexOf("<td style=\"border:1px solid black\">&nbsp;</td>");
        QVERIFY(ntp > 0 && home > 0 && empty > 0);
        // Positions in the page must follow the display order.
        QVERIFY(ntp < home && home < empty);
        QCOMPARE(printed_.size(), 1);
        // What reaches the printer is byte for byte the report file.
        QCOMPARE(printed_[0].toUtf8(), html);
        QVERIFY(browsed_.isEmpty());
        QVERIFY(boxes_->boxes().isEmpty());
    }

    void withoutAPrinterTheBrowserIsOffered_data() {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<int>("opened");
        // Yes opens the report's file URL once and No opens nothing; either way the report is
        // written.
        QTest::newRow("Yes") << QMessageBox::Yes << 1;
        QTest::newRow("No") << QMessageBox::No << 0;
    }

    void withoutAPrinterTheBrowserIsOffered() {
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(int, opened);
        useHooks(false);
        boxes_->setNextAnswer(answer);
        window_->printResults();
        QVERIFY(printed_.isEmpty());
        const auto shown = boxes_->boxes();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].text.startsWith(QStringLiteral("No printer is set up")));
        QVERIFY(shown[0].text.contains(ReportFile()));
        QCOMPARE(browsed_.size(), opened);
        if (opened) QCOMPARE(browsed_[0], QUrl::fromLocalFile(ReportFile()));
        QVERIFY(ReadAll(ReportFile()).contains("Displayed items: 3</b>"));
    }

    void failedPrintIsReported() {
        // A printer exists but printing fails: exactly one warning, naming the report file.
        useHooks(true, false);
        window_->printResults();
        const auto shown = boxes_->boxes();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].icon, QMessageBox::Warning);
        QVERIFY(shown[0].text.contains(ReportFile()));
    }

    void unwritableReportIsReportedAndNotPrinted() {
        useHooks(true);
        const QByteArray saved = qgetenv("TMPDIR");
        qputenv("TMPDIR", path("no-such-folder").toLocal8Bit());
        window_->printResults();
        // TMPDIR is restored before any check, so a failed check here still leaves later cases
        // writing the report normally.
        qputenv("TMPDIR", saved);
        QVERIFY(printed_.isEmpty());
        const auto shown = boxes_->boxes();
        QCOMPARE(shown.size(), 1);
        // The warning names the missing folder, and nothing reaches the printer.
        QVERIFY(shown[0].text.contains(path("no-such-folder")));
    }
};

// Generates main() and runs the private slots in order, calling init and cleanup around each one.
QTEST_MAIN(ResultsOutputTest)
#include "results_output_test.moc"
