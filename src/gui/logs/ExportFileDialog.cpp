#include "gui/logs/ExportFileDialog.h"

#include <QFileDialog>

#include "results/ResultsExport.h"

namespace halyard {

namespace {

ExportFileDialog::Hook& CurrentHook() {
    static ExportFileDialog::Hook hook;
    return hook;
}

const QString kCsvFilterText = QStringLiteral("CSV (Comma delimited) (*.csv)");
const QString kTsvFilterText = QStringLiteral("Text (Tab delimited) (*.txt)");

}  // namespace

void ExportFileDialog::setHook(Hook hook) { CurrentHook() = std::move(hook); }

std::optional<ExportFileDialog::Choice> ExportFileDialog::ask(QWidget* owner,
                                                              const QString& suggested) {
    if (CurrentHook()) return CurrentHook()(suggested);

    QFileDialog dialog(owner, QStringLiteral("Export Results"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setNameFilters({kCsvFilterText, kTsvFilterText});
    dialog.selectNameFilter(kCsvFilterText);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    if (!suggested.isEmpty()) dialog.selectFile(suggested);
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& f) {
        dialog.setDefaultSuffix(f == kTsvFilterText ? QStringLiteral("txt")
                                                    : QStringLiteral("csv"));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    const int filter = dialog.selectedNameFilter() == kTsvFilterText ? kTsvFilter : kCsvFilter;
    return Choice{dialog.selectedFiles().first(), filter};
}

}  // namespace halyard
