#pragma once

#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

namespace halyard {

class ResultsModel;

// Print Results: writes the report page (the list's header and rows in
// display order, under the device's name) to ReportPath(), then prints it on the default printer.
// With no printer the operator is told so and offered the page in the
// browser. A report that cannot be written or printed is reported.
class ReportPrinter {
  public:
    enum class Outcome { Printed, NotPrinted, OpenedInBrowser, Failed };

    // The page names `deviceName`, the device the rows came from, and
    // `operation`, what produced them; `incompleteNote` says the rows are
    // not all there (a stopped run).
    static Outcome run(QWidget* owner, const ResultsModel& results, const QString& deviceName,
                       const QString& operation = {}, const QString& incompleteNote = {});

    // Test hooks standing in for the printer and the browser.
    struct Hooks {
        std::function<bool()> hasPrinter;                // a default printer exists
        std::function<bool(const QString& html)> print;  // true when it was printed
        std::function<bool(const QUrl& page)> openInBrowser;
    };
    static void setHooks(Hooks hooks);
};

}  // namespace halyard
