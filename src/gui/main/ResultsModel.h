#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QTimer>
#include <cstdint>
#include <vector>

#include "results/ResultsTable.h"

namespace halyard {

// The results list's model over the core ResultsTable. The listener fills the
// table on its own thread; this model copies it in batches (a poll of the
// table's version while a session runs, and a refresh at the end), so the
// worker never makes a cross-thread call per row.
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
    // The rows the view shows, in its order, with their texts as stored: the
    // display strings cannot carry bytes that are not UTF-8.
    const std::vector<ResultRow>& shownRows() const { return rows_; }

    // Empties the table and the view.
    void clearResults();
    // Brings the view up to date with the table; cheap when nothing changed.
    void refresh();
    // Sorts the table (ResultsTable::sort) and shows the new order with one
    // reset, however many rows there are.
    void sortResults(int column, bool ascending);
    void startPolling(int intervalMs = 100);
    void stopPolling();
    bool polling() const { return timer_.isActive(); }

  private:
    bool keepsPrefix(const std::vector<ResultRow>& rows) const;

    ResultsTable& table_;
    std::vector<ResultRow> rows_;
    std::uint64_t seenVersion_ = 0;
    QTimer timer_;
    QIcon writableIcon_;
};

}  // namespace halyard
