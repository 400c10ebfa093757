/*
 * Copies a model's horizontal header texts and each top-level cell's display text into UTF-8
 * strings, rows in the model's own row order, so a sorting proxy passed in yields its sorted
 * order.
 */
#include "logs/gui/DisplayedResults.h"

#include <QAbstractItemModel>

namespace halyard {

DisplayedResults TakeDisplayedResults(const QAbstractItemModel& model) {
    DisplayedResults shown;
    const int columns = model.columnCount();
    const int rows = model.rowCount();
    for (int column = 0; column < columns; ++column) {
        shown.headers.push_back(model.headerData(column, Qt::Horizontal).toString().toStdString());
    }
    shown.rows.reserve(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        std::vector<std::string> cells;
        cells.reserve(static_cast<std::size_t>(columns));
        for (int column = 0; column < columns; ++column) {
            // index() with no parent reads top-level rows only, and data() reads the display role.
            cells.push_back(model.index(row, column).data().toString().toStdString());
        }
        shown.rows.push_back(std::move(cells));
    }
    return shown;
}

}  // namespace halyard
