#include "gui/main/ResultsView.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <algorithm>

namespace halyard {

namespace {

// Names share their start ("InternetGatewayDevice.LANDevice.1..."): the end
// tells them apart, so they are cut in the middle; values at their end.
class CutTextDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->textElideMode = index.column() == 0 ? Qt::ElideMiddle : Qt::ElideRight;
    }
};

constexpr int kValueShare = 3;  // Value keeps at least a third of the list

}  // namespace

ResultsView::ResultsView(QWidget* parent) : QTableView(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows may be chosen for "Set selected..."; a click still
    // selects one, and the editor follows the current row.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    setIconSize(QSize(16, 16));
    setItemDelegate(new CutTextDelegate(this));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSortIndicatorShown(false);
}

void ResultsView::setModel(QAbstractItemModel* model) {
    QTableView::setModel(model);
    applyColumnModes();
    if (model)
        connect(model, &QAbstractItemModel::modelReset, this, &ResultsView::applyColumnModes);
}

// Value takes whatever Name (and Notification, when shown) leave, so it
// always starts on screen.
void ResultsView::applyColumnModes() {
    QHeaderView* header = horizontalHeader();
    const int columns = model() ? model()->columnCount() : 0;
    if (columns < 2) return;
    header->setSectionResizeMode(0, QHeaderView::Interactive);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    if (columns > 2) {
        header->setSectionResizeMode(2, QHeaderView::Fixed);
        header->resizeSection(2,
                              fontMetrics().horizontalAdvance(QStringLiteral("Notification")) + 24);
    }
    applyNameWidth();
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

int ResultsView::clientWidth() const {
    // Room is kept for the scroll bar, so a bar that comes later moves nothing.
    return std::max(2, viewport()->width() - verticalScrollBar()->sizeHint().width());
}

void ResultsView::resetColumnWidths() {
    fittedNameWidth_ = -1;
    applyNameWidth();
}

void ResultsView::fitColumns() {
    if (!model()) return;
    fittedNameWidth_ = std::max(sizeHintForColumn(0), horizontalHeader()->sectionSizeHint(0));
    fittedValueWidth_ = std::max(sizeHintForColumn(1), horizontalHeader()->sectionSizeHint(1));
    applyNameWidth();
}

void ResultsView::applyNameWidth() {
    int client = clientWidth();
    if (model() && model()->columnCount() > 2) client -= columnWidth(2);
    // Short values leave Name the rest; long ones keep a third of the list.
    const int widest = std::max(client - client / kValueShare, client - fittedValueWidth_);
    setColumnWidth(0, fittedNameWidth_ < 0 ? client / 2 : std::min(fittedNameWidth_, widest));
}

void ResultsView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    // The viewport's resizes arrive here too: a scroll bar that comes or goes
    // must not move the columns. Only a new list width does.
    if (width() == resetForWidth_) return;
    resetForWidth_ = width();
    applyNameWidth();
}

bool ResultsView::isCut(const QModelIndex& index) const {
    if (!index.isValid()) return false;
    const QRect cell = visualRect(index);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = cell;
    const int room = cell.width() -
                     2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, this) -
                     (index.data(Qt::DecorationRole).isNull() ? 0 : iconSize().width() + 4) - 2;
    return fontMetrics().horizontalAdvance(index.data().toString()) > room;
}

bool ResultsView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.column() == 2) {
            // The notification's access list.
            const QString list = index.data(Qt::ToolTipRole).toString();
            if (list.isEmpty()) {
                QToolTip::hideText();
            } else {
                QToolTip::showText(help->globalPos(), list, viewport(), visualRect(index));
            }
        } else if (isCut(index)) {
            // A value may be megabytes long; a tooltip shows what fits a screen.
            constexpr qsizetype kLongestTip = 4000;
            QString text = index.data().toString();
            if (text.size() > kLongestTip) text = text.left(kLongestTip) + QStringLiteral(" [...]");
            QToolTip::showText(help->globalPos(), text, viewport(), visualRect(index));
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QTableView::viewportEvent(event);
}

QList<int> ResultsView::selectedRows() const {
    QList<int> rows;
    if (selectionModel()) {
        for (const QModelIndex& index : selectionModel()->selectedRows()) rows << index.row();
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

int ResultsView::selectedRow() const {
    const auto rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList{};
    return rows.isEmpty() ? -1 : rows.first().row();
}

}  // namespace halyard
