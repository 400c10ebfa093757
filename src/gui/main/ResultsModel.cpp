#include "gui/main/ResultsModel.h"

#include "gui/common/Resources.h"

namespace halyard {

ResultsModel::ResultsModel(ResultsTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table) {
    EnsureResources();
    writableIcon_ = QIcon(QStringLiteral(":/icons/writable.svg"));
    connect(&timer_, &QTimer::timeout, this, &ResultsModel::refresh);
    refresh();
}

int ResultsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ResultsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant ResultsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const ResultRow& row = rows_[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        return QString::fromStdString(index.column() == 0 ? row.name : row.value);
    }
    if (role == Qt::DecorationRole && index.column() == 0 && row.writable) return writableIcon_;
    return {};
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    if (section == 0) return QStringLiteral("Name");
    if (section == 1) return QStringLiteral("Value");
    return {};
}

void ResultsModel::clearResults() {
    table_.clear();
    refresh();
}

bool ResultsModel::keepsPrefix(const std::vector<ResultRow>& rows) const {
    if (rows.size() < rows_.size()) return false;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows[i].name != rows_[i].name) return false;
    }
    return true;
}

void ResultsModel::refresh() {
    const std::uint64_t version = table_.version();
    if (version == seenVersion_ && !rows_.empty()) return;
    std::vector<ResultRow> rows = table_.rows();
    seenVersion_ = version;
    if (!keepsPrefix(rows)) {
        // Cleared or reordered (a sort): the rows shown are no longer a prefix.
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
        return;
    }
    const int oldCount = rowCount();
    const int newCount = static_cast<int>(rows.size());
    if (newCount > oldCount) {
        beginInsertRows({}, oldCount, newCount - 1);
        rows_.resize(rows.size());
        std::move(rows.begin() + oldCount, rows.end(), rows_.begin() + oldCount);
        endInsertRows();
    }
    // Values and marks of rows already shown may have been filled in since.
    bool changed = false;
    for (int i = 0; i < oldCount; ++i) {
        auto& shown = rows_[static_cast<std::size_t>(i)];
        auto& fresh = rows[static_cast<std::size_t>(i)];
        if (!(shown == fresh)) {
            shown = std::move(fresh);
            changed = true;
        }
    }
    if (changed) emit dataChanged(index(0, 0), index(oldCount - 1, 1));
}

void ResultsModel::sortResults(int column, bool ascending) {
    table_.sort(column, ascending);
    beginResetModel();
    rows_ = table_.rows();
    seenVersion_ = table_.version();
    endResetModel();
}

void ResultsModel::startPolling(int intervalMs) { timer_.start(intervalMs); }

void ResultsModel::stopPolling() { timer_.stop(); }

}  // namespace halyard
