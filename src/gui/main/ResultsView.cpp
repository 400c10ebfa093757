#include "gui/main/ResultsView.h"

#include <QHeaderView>
#include <QScrollBar>
#include <algorithm>

namespace halyard {

ResultsView::ResultsView(QWidget* parent) : QTableView(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    setIconSize(QSize(16, 16));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSortIndicatorShown(false);
}

void ResultsView::setSortArrow(int column, bool ascending) {
    QHeaderView* header = horizontalHeader();
    // Qt draws Qt::AscendingOrder as a downward arrow (the values grow down
    // the list); this list points the arrow up for an ascending sort.
    const Qt::SortOrder order = ascending ? Qt::DescendingOrder : Qt::AscendingOrder;
    header->setSortIndicatorShown(column >= 0);
    header->setSortIndicator(column, order);
}

int ResultsView::sortArrowColumn() const {
    const QHeaderView* header = horizontalHeader();
    return header->isSortIndicatorShown() ? header->sortIndicatorSection() : -1;
}

bool ResultsView::sortArrowUp() const {
    return horizontalHeader()->sortIndicatorOrder() == Qt::DescendingOrder;
}

int ResultsView::halfWidth() const {
    // Room is kept for the scroll bar, so two half columns never need a
    // horizontal one.
    return std::max(1, (viewport()->width() - verticalScrollBar()->sizeHint().width()) / 2);
}

void ResultsView::resetColumnWidths() {
    setColumnWidth(0, halfWidth());
    setColumnWidth(1, halfWidth());
}

void ResultsView::fitColumns() {
    if (!model()) return;
    const int half = halfWidth();
    for (int column = 0; column < 2; ++column) {
        resizeColumnToContents(column);
        if (columnWidth(column) < half) setColumnWidth(column, half);
    }
}

void ResultsView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    // The viewport's resizes arrive here too: a scroll bar that comes or goes
    // after fitColumns() must not undo the fit. Only a new list width does.
    if (width() == resetForWidth_) return;
    resetForWidth_ = width();
    resetColumnWidths();
}

int ResultsView::selectedRow() const {
    const auto rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList{};
    return rows.isEmpty() ? -1 : rows.first().row();
}

}  // namespace halyard
