/*
 * Asks where to export results, either through a hook that replaces the dialog or through a
 * non-native Qt save dialog that carries the formula note. ask returns the chosen file and its
 * filter as kCsvFilter or kTsvFilter, or nothing on cancel. The chosen filter also sets the suffix
 * added to a bare name.
 */
#include "gui/logs/ExportFileDialog.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

#include "results/ResultsExport.h"

namespace halyard {

namespace {

// A function-local static, so the hook exists on first use and is the one both setHook and ask
// see.
ExportFileDialog::Hook& CurrentHook() {
    static ExportFileDialog::Hook hook;
    return hook;
}

const QString kCsvFilterText = QStringLiteral("CSV (Comma delimited) (*.csv)");
const QString kTsvFilterText = QStringLiteral("Text (Tab delimited) (*.txt)");

}  // namespace

void ExportFileDialog::setHook(Hook hook) { CurrentHook() = std::move(hook); }

QString ExportFileDialog::formulaNote() {
    return QObject::tr(
        "Values starting with =, +, - or @ are written with a leading ' so that a spreadsheet "
        "shows them as text and never runs them as formulas.");
}

// The note goes under the dialog's own controls, so Qt's file dialog is used
// rather than the desktop's, which takes no extra text.
void ExportFileDialog::addFormulaNote(QFileDialog& dialog) {
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    auto* note = new QLabel(formulaNote(), &dialog);
    note->setObjectName(QStringLiteral("formulaNote"));
    note->setWordWrap(true);
    // The note is added only when the dialog's layout is a grid; it goes on a new row that spans
    // all of the grid's columns.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        grid->addWidget(note, grid->rowCount(), 0, 1, grid->columnCount());
    }
}

std::optional<ExportFileDialog::Choice> ExportFileDialog::ask(QWidget* owner,
                                                              const QString& suggested) {
    // When a hook is set it answers in place of the dialog, and no window is shown.
    if (CurrentHook()) return CurrentHook()(suggested);

    QFileDialog dialog(owner, QStringLiteral("Export Results"));
    addFormulaNote(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setNameFilters({kCsvFilterText, kTsvFilterText});
    dialog.selectNameFilter(kCsvFilterText);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    if (!suggested.isEmpty()) dialog.selectFile(suggested);
    // Switching filters changes the suffix added to a bare name: the text filter gives txt, and
    // any other filter gives csv.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& f) {
        dialog.setDefaultSuffix(f == kTsvFilterText ? QStringLiteral("txt")
                                                    : QStringLiteral("csv"));
    });
    // A rejected dialog, or one with no selected file, counts as cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    const int filter = dialog.selectedNameFilter() == kTsvFilterText ? kTsvFilter : kCsvFilter;
    return Choice{dialog.selectedFiles().first(), filter};
}

}  // namespace halyard
