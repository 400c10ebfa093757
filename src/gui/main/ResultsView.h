#pragma once

#include <QTableView>

namespace halyard {

// The results list: a two-column report view with grid lines and full-row
// single selection, whose header shows the sort arrow. Value always starts on
// screen and takes the rest of the width; a name or value too long for its
// column is cut (names in the middle, values at the end) and shown whole in
// its tooltip.
class ResultsView : public QTableView {
    Q_OBJECT
  public:
    explicit ResultsView(QWidget* parent = nullptr);

    // Column -1 removes the arrow from every column.
    void setSortArrow(int column, bool ascending);
    // The column showing the arrow, or -1.
    int sortArrowColumn() const;
    // Whether the arrow points up (an ascending sort).
    bool sortArrowUp() const;

    // Name at half the client width, as a fresh list shows it.
    void resetColumnWidths();
    // Name as wide as its longest text, leaving Value a third of the list,
    // or just its own longest text when that is narrower.
    void fitColumns();
    int selectedRow() const;
    // Every selected row, in list order.
    QList<int> selectedRows() const;

    void setModel(QAbstractItemModel* model) override;

    // Whether the cell's text is cut on screen (its tooltip then shows it).
    bool isCut(const QModelIndex& index) const;

  protected:
    // A resized list keeps its columns' rule: half, or fitted to the names.
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;

  private:
    int clientWidth() const;
    void applyNameWidth();
    void applyColumnModes();

    int resetForWidth_ = -1;
    int fittedNameWidth_ = -1;  // the names' own width once fitted; -1: halves
    int fittedValueWidth_ = 0;  // the values' own width once fitted
};

}  // namespace halyard
