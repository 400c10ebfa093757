/*
 * Asks where to save the displayed results and writes them as a delimited text file, confirming
 * before an existing file is replaced. The model overload takes a snapshot of the rows in display
 * order and passes it to the overload that works on plain strings. Each step that ends early
 * returns its own Outcome, and the written path is reported only after a successful write.
 */
#include "gui/logs/ResultsExporter.h"

#include <QFile>
#include <QMessageBox>
#include <filesystem>
#include <system_error>

#include "gui/common/MessageBoxes.h"
#include "gui/logs/DisplayedResults.h"
#include "gui/logs/ExportFileDialog.h"
#include "results/ResultsExport.h"

namespace halyard {

namespace {

bool Exists(const std::filesystem::path& file) {
    std::error_code ignored;
    // symlink_status looks at the link itself, so a link pointing nowhere still counts as
    // existing; an error leaves a status that is not found, which reads as false.
    return std::filesystem::exists(std::filesystem::symlink_status(file, ignored));
}

bool ReplaceConfirmed(QWidget* owner, const QString& file) {
    const QString text = QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(file);
    const auto answer = MessageBoxes::show(owner, {QMessageBox::Warning, QStringLiteral("Halyard"),
                                                   text, QMessageBox::Yes | QMessageBox::No});
    return answer == QMessageBox::Yes;
}

}  // namespace

ResultsExporter::Outcome ResultsExporter::run(QWidget* owner, const ResultsModel& results,
                                              const QString& suggested, QString* written) {
    const DisplayedResults shown = TakeDisplayedResults(results);
    return run(owner, shown.headers, shown.rows, suggested, written);
}

ResultsExporter::Outcome ResultsExporter::run(QWidget* owner,
                                              const std::vector<std::string>& headers,
                                              const std::vector<std::vector<std::string>>& rows,
                                              const QString& suggested, QString* written) {
    const auto choice = ExportFileDialog::ask(owner, suggested);
    // Closing the dialog and confirming it with no file name both count as cancelled.
    if (!choice || choice->file.isEmpty()) return Outcome::Cancelled;
    // The chosen name is encoded into the local file system's bytes before it becomes a path.
    const std::filesystem::path file(QFile::encodeName(choice->file).toStdString());
    // Refusing the replacement returns Kept without writing anything, so the existing file is
    // untouched.
    if (Exists(file) && !ReplaceConfirmed(owner, choice->file)) return Outcome::Kept;

    // Values a device chose must not run as formulas where the file is opened:
    // the dialog tells the operator they get a leading "'".
    const std::string content =
        FormatExport(headers, rows, ExportFormatFor(file, choice->filter), true, TsvLineEnd::Lf);
    std::string error;
    if (!WriteExport(file, content, &error)) {
        MessageBoxes::show(owner, {QMessageBox::Warning, QStringLiteral("Halyard"),
                                   QString::fromStdString(error), QMessageBox::Ok});
        return Outcome::Failed;
    }
    // The out value is filled only on success and may be null.
    if (written) *written = choice->file;
    return Outcome::Written;
}

}  // namespace halyard
