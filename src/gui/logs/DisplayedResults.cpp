/*
 * Copies what a ResultsModel shows into plain strings: one header per model column, then each
 * shown row as its name and value, in the order forEachShownRow gives them.
 */
#include "gui/logs/DisplayedResults.h"

#include <string>
#include <string_view>

#include "gui/main/ResultsModel.h"

namespace halyard {

DisplayedResults TakeDisplayedResults(const ResultsModel& model) {
    DisplayedResults shown;
    for (int column = 0; column < model.columnCount(); ++column) {
        shown.headers.push_back(model.headerData(column, Qt::Horizontal).toString().toStdString());
    }
    shown.rows.reserve(static_cast<std::size_t>(model.rowCount()));
    model.forEachShownRow([&shown](std::string_view name, std::string_view value, bool) {
        shown.rows.push_back({std::string(name), std::string(value)});
    });
    return shown;
}

}  // namespace halyard
