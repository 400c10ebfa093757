#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "store/ReadComparison.h"

namespace halyard {

// The differences of two reads as a list: Change, Name, Old Value, New
// Value, each kind tinted, with a filter for each kind (unchanged hidden at
// first).
class DifferencesModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit DifferencesModel(QObject* parent = nullptr);

    // Every entry, unchanged ones included; the filters choose what shows.
    void setChanges(std::vector<RowChange> changes);
    void setShown(ChangeKind kind, bool shown);
    bool shown(ChangeKind kind) const { return shown_[static_cast<int>(kind)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    const RowChange& changeAt(int row) const { return changes_[visible_[row]]; }
    // The entries shown, for the export: DifferenceHeaders and their cells.
    std::vector<std::vector<std::string>> shownCells() const;
    // How many entries of each kind there are, shown or not.
    std::size_t count(ChangeKind kind) const;

  private:
    void refilter();

    std::vector<RowChange> changes_;
    std::vector<std::size_t> visible_;
    bool shown_[4] = {true, true, true, false};
};

}  // namespace halyard
