/*
 * Builds the results report page, saves it to a file, then prints it or offers it in the browser,
 * telling the operator what happened. The displayed rows are taken in display order and turned
 * into HTML before anything else; the file is always written before printing is tried, so every
 * later message can name it. The printer check, the printing and the browser launch each go
 * through a replaceable hook, falling back to the real Qt call when the hook is empty.
 */
#include "gui/logs/ReportPrinter.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QMessageBox>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>
#include <ctime>

#include "gui/common/MessageBoxes.h"
#include "gui/logs/DisplayedResults.h"
#include "results/ResultsReport.h"

namespace halyard {

namespace {

// One function-local set of hooks shared by every call; setHooks replaces all three at once, and
// an empty hook means the real device is used.
ReportPrinter::Hooks& CurrentHooks() {
    static ReportPrinter::Hooks hooks;
    return hooks;
}

bool HasPrinter() {
    if (CurrentHooks().hasPrinter) return CurrentHooks().hasPrinter();
    return !QPrinterInfo::defaultPrinter().isNull();
}

bool Print(const QString& html) {
    if (CurrentHooks().print) return CurrentHooks().print(html);
    // The page is laid out by QTextDocument from the same HTML that was written to the file, at
    // the printer's high resolution.
    QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Halyard Report"));
    QTextDocument page;
    page.setHtml(html);
    page.print(&printer);
    // Success is judged only by the printer not ending in its error state.
    return printer.printerState() != QPrinter::Error;
}

bool OpenInBrowser(const QUrl& url) {
    if (CurrentHooks().openInBrowser) return CurrentHooks().openInBrowser(url);
    return QDesktopServices::openUrl(url);
}

void Tell(QWidget* owner, QMessageBox::Icon icon, const QString& text) {
    MessageBoxes::show(owner, {icon, QStringLiteral("Halyard"), text, QMessageBox::Ok});
}

ReportPrinter::Outcome OfferBrowser(QWidget* owner, const QString& file) {
    const QString text = QStringLiteral(
                             "No printer is set up on this computer. The report was saved as "
                             "%1.\n\nDo you want to open it in the browser?")
                             .arg(file);
    const auto answer = MessageBoxes::show(owner, {QMessageBox::Question, QStringLiteral("Halyard"),
                                                   text, QMessageBox::Yes | QMessageBox::No});
    // Declining leaves the saved file and counts as not printed, not as a failure.
    if (answer != QMessageBox::Yes) return ReportPrinter::Outcome::NotPrinted;
    if (!OpenInBrowser(QUrl::fromLocalFile(file))) {
        Tell(owner, QMessageBox::Warning,
             QStringLiteral("The browser could not be started. The report is in %1.").arg(file));
        return ReportPrinter::Outcome::Failed;
    }
    return ReportPrinter::Outcome::OpenedInBrowser;
}

}  // namespace

void ReportPrinter::setHooks(Hooks hooks) { CurrentHooks() = std::move(hooks); }

ReportPrinter::Outcome ReportPrinter::run(QWidget* owner, const ResultsModel& results,
                                          const QString& deviceName, const QString& operation,
                                          const QString& incompleteNote) {
    const DisplayedResults shown = TakeDisplayedResults(results);
    const std::string html = BuildReportHtml(
        shown.headers, shown.rows, ReportDateText(std::time(nullptr)), deviceName.toStdString(),
        operation.toStdString(), incompleteNote.toStdString());
    std::string error;
    const auto path = ReportPath(&error);
    // A missing path and a failed write both show the error text filled in by the failing call.
    if (!path || !WriteReport(*path, html, &error)) {
        Tell(owner, QMessageBox::Warning, QString::fromStdString(error));
        return Outcome::Failed;
    }
    // The path's bytes are decoded with the local file name encoding so the messages show it as
    // the file system names it.
    const QString file = QFile::decodeName(QByteArray::fromStdString(path->string()));
    if (!HasPrinter()) return OfferBrowser(owner, file);

    // The wait cursor is restored whatever the print result, before any message box appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool printed = Print(QString::fromStdString(html));
    QApplication::restoreOverrideCursor();
    if (!printed) {
        Tell(owner, QMessageBox::Warning,
             QStringLiteral("The report could not be printed. It is saved as %1.").arg(file));
        return Outcome::Failed;
    }
    return Outcome::Printed;
}

}  // namespace halyard
