/*
 * Exposes a ResultsTable to Qt views without copying rows. rowCount reports only shownRows_, the
 * prefix of table rows the view has been told of, and data reads each cell from the table on
 * demand through visitRow or visitRowAttributes. refresh compares the table's ChangeCounts with
 * seen_ and turns the difference into an insert, a dataChanged or a full reset; the timer calls it
 * while polling runs. Sorting and clearing go through the table first and then resync the counts.
 */
#include "gui/main/ResultsModel.h"

#include "gui/common/Resources.h"

namespace halyard {

ResultsModel::ResultsModel(ResultsTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table) {
    EnsureResources();
    writableIcon_ = QIcon(QStringLiteral(":/icons/writable.svg"));
    // The timer only calls refresh; nothing fires until startPolling starts it.
    connect(&timer_, &QTimer::timeout, this, &ResultsModel::refresh);
    // Starting from the table's current counts means the first refresh reports only changes made
    // after construction.
    seen_ = table_.changeCounts();
    shownRows_ = seen_.rowCount;
}

int ResultsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shownRows_);
}

int ResultsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : (showsAttributes_ ? 3 : 2);
}

void ResultsModel::setShowsAttributes(bool shows) {
    if (shows == showsAttributes_) return;
    // A column appears or goes, so the whole view is reset rather than told of new rows.
    beginResetModel();
    showsAttributes_ = shows;
    endResetModel();
}

namespace {

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QVariant ResultsModel::attributeData(int row, int role) const {
    QVariant cell;
    table_.visitRowAttributes(static_cast<std::size_t>(row), [&](std::string_view notification,
                                                                 std::string_view accessList) {
        if (role == Qt::DisplayRole) {
            cell = Text(notification);
        } else if (!notification.empty()) {
            cell = QStringLiteral("Access list: ") +
                   (accessList.empty() ? QStringLiteral("none") : Text(accessList));
        }
    });
    return cell;
}

QVariant ResultsModel::data(const QModelIndex& index, int role) const {
    // Rows the table holds beyond shownRows_ stay invisible until refresh announces them.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const bool text = role == Qt::DisplayRole || role == Qt::ToolTipRole;
    const bool mark = role == Qt::DecorationRole && index.column() == 0;
    if (!text && !mark) return {};
    if (index.column() == 2) return attributeData(index.row(), role);
    QVariant cell;
    // A row the table no longer has (emptied by another thread before the
    // next refresh) shows as empty.
    table_.visitRow(static_cast<std::size_t>(index.row()),
                    [&](std::string_view name, std::string_view value, bool writable) {
                        // Only column 0 gets a decoration, and only writable rows get the icon;
                        // other cells stay an empty QVariant.
                        if (mark) {
                            if (writable) cell = writableIcon_;
                            return;
                        }
                        const std::string_view shown = index.column() == 0 ? name : value;
                        cell =
                            QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
                    });
    return cell;
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    if (section == 0) return QStringLiteral("Name");
    if (section == 1) return QStringLiteral("Value");
    if (section == 2) return QStringLiteral("Notification");
    return {};
}

void ResultsModel::clearResults() {
    table_.clear();
    refresh();
}

void ResultsModel::resetTo(const ResultsTable::ChangeCounts& counts) {
    beginResetModel();
    shownRows_ = counts.rowCount;
    seen_ = counts;
    endResetModel();
}

void ResultsModel::refresh() {
    const ResultsTable::ChangeCounts now = table_.changeCounts();
    // Cleared or reordered (a sort): the rows shown are no longer a prefix.
    if (now.reorders != seen_.reorders || now.rowCount < shownRows_) return resetTo(now);
    const std::size_t oldCount = shownRows_;
    // Example: 5 shown and the table now has 8 with the same reorders count, so rows 5 to 7 are
    // inserted and shownRows_ becomes 8.
    if (now.rowCount > oldCount) {
        beginInsertRows({}, static_cast<int>(oldCount), static_cast<int>(now.rowCount) - 1);
        shownRows_ = now.rowCount;
        endInsertRows();
    }
    // Values and marks of rows already shown may have been filled in since;
    // the view repaints only the cells it shows.
    if (now.cellChanges != seen_.cellChanges && oldCount > 0) {
        emit dataChanged(index(0, 0), index(static_cast<int>(oldCount) - 1, columnCount() - 1));
    }
    seen_ = now;
}

void ResultsModel::sortResults(int column, bool ascending) {
    table_.sort(column, ascending);
    // Taking the counts after the sort stores the new reorders count, so the next refresh does not
    // reset again.
    resetTo(table_.changeCounts());
}

void ResultsModel::showDeviceOrder() {
    table_.sortInDeviceOrder();
    resetTo(table_.changeCounts());
}

void ResultsModel::startPolling(int intervalMs) { timer_.start(intervalMs); }

void ResultsModel::stopPolling() { timer_.stop(); }

}  // namespace halyard
