#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QTimer>
#include <cstddef>
#include <string_view>

#include "results/ResultsTable.h"

namespace halyard {

// The results list's model over the core ResultsTable. The listener fills the
// table on its own thread; the model reads each cell from the table when the
// view asks for it and keeps no copy of the rows. It tells the view of new
// rows in batches (a poll of the table while a session runs, and a refresh at
// the end), so the worker never makes a cross-thread call per row.
class ResultsModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit ResultsModel(ResultsTable& table, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    ResultsTable& table() { return table_; }
    // A third column, "Notification", with the access list in its tooltip:
    // shown for a read with attributes.
    void setShowsAttributes(bool shows);
    bool showsAttributes() const { return showsAttributes_; }
    // Hands the rows the view shows, in its order, to visit(name, value,
    // writable) with their texts as stored: the display strings cannot carry
    // bytes that are not UTF-8. The views are valid during the call only.
    template <class Visit>
    void forEachShownRow(Visit&& visit) const;

    // Empties the table and the view.
    void clearResults();
    // Brings the view up to date with the table; cheap when nothing changed,
    // and never a copy of the rows.
    void refresh();
    // Sorts the table (ResultsTable::sort) and shows the new order with one
    // reset, however many rows there are.
    void sortResults(int column, bool ascending);
    // Back to the order the rows came in.
    void showDeviceOrder();
    void startPolling(int intervalMs = 100);
    void stopPolling();
    bool polling() const { return timer_.isActive(); }

  private:
    void resetTo(const ResultsTable::ChangeCounts& counts);
    QVariant attributeData(int row, int role) const;

    ResultsTable& table_;
    // The rows the view knows of, and the table's counts when it was told.
    std::size_t shownRows_ = 0;
    ResultsTable::ChangeCounts seen_;
    QTimer timer_;
    QIcon writableIcon_;
    bool showsAttributes_ = false;
};

template <class Visit>
void ResultsModel::forEachShownRow(Visit&& visit) const {
    std::size_t row = 0;
    table_.forEachRow([&](std::string_view name, std::string_view value, bool writable) {
        if (row++ < shownRows_) visit(name, value, writable);
    });
}

}  // namespace halyard
