#pragma once

#include <QString>
#include <functional>
#include <optional>

class QFileDialog;
class QWidget;

namespace halyard {

// The save dialog of Export Results: "CSV (Comma delimited)" then "Text (Tab
// delimited)", new names allowed, "csv" added to a name without an extension
// ("txt" while the text filter is chosen), and a note that values starting
// like a formula are written with a leading "'". It does not ask about overwriting;
// the export asks, so the question is the same with the test hook.
class ExportFileDialog {
  public:
    struct Choice {
        QString file;
        int filter = 0;  // kCsvFilter or kTsvFilter
    };

    // The chosen file, or nothing when the operator cancelled. The dialog
    // opens on `suggested` (folder and file name).
    static std::optional<Choice> ask(QWidget* owner, const QString& suggested);

    // Stands in for the dialog: gets the suggestion and returns what the
    // operator "chose".
    using Hook = std::function<std::optional<Choice>(const QString& suggested)>;
    static void setHook(Hook hook);

    // What the dialog tells of values that start like a formula.
    static QString formulaNote();
    // Puts that note into `dialog` (a label named "formulaNote").
    static void addFormulaNote(QFileDialog& dialog);
};

}  // namespace halyard
