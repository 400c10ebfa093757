#pragma once

#include <QTableView>

namespace halyard {

// The results list: a two-column report view with grid lines and full-row
// single selection, whose header shows the sort arrow.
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

    // Both columns half the client width, as a fresh list shows them.
    void resetColumnWidths();
    // Columns as wide as their texts, but never narrower than half the list.
    void fitColumns();
    int selectedRow() const;

  protected:
    // A resized list shows its two columns at half its width again.
    void resizeEvent(QResizeEvent* event) override;

  private:
    int halfWidth() const;

    int resetForWidth_ = -1;
};

}  // namespace halyard
