#include "gui/logs/DisplayedResults.h"

#include "gui/main/ResultsModel.h"

namespace halyard {

DisplayedResults TakeDisplayedResults(const ResultsModel& model) {
    DisplayedResults shown;
    for (int column = 0; column < model.columnCount(); ++column) {
        shown.headers.push_back(model.headerData(column, Qt::Horizontal).toString().toStdString());
    }
    const auto& rows = model.shownRows();
    shown.rows.reserve(rows.size());
    for (const ResultRow& row : rows) shown.rows.push_back({row.name, row.value});
    return shown;
}

}  // namespace halyard
