/*
 * Serves the row changes of a comparison to a table view, and filters them by kind. All changes
 * are kept in changes_, and visible_ holds the positions of those whose kind is shown. View rows
 * are positions in visible_. setChanges and setShown both rebuild visible_ inside a model reset.
 * Cells give the kind, name, and old and new sides, with a background tinted by kind. count works
 * over every change, while shownCells covers only the visible ones, in view order.
 */
#include "gui/history/DifferencesModel.h"

#include <QApplication>
#include <QColor>
#include <QPalette>

namespace halyard {

namespace {

// The list's base colour with a little of the kind's hue, so the tint
// follows a dark theme as well as a light one.
QColor Tint(ChangeKind kind) {
    // The palette is read on each call, so the tint follows a theme change at the next repaint.
    const QColor base = QApplication::palette().color(QPalette::Base);
    QColor hue;
    switch (kind) {
        case ChangeKind::Added:
            hue = QColor(40, 170, 60);
            break;
        case ChangeKind::Removed:
            hue = QColor(210, 50, 50);
            break;
        case ChangeKind::Changed:
            hue = QColor(230, 170, 0);
            break;
        case ChangeKind::Unchanged:
            // Unchanged rows keep the plain base colour.
            return base;
    }
    // Each channel is 72% base and 28% hue. On a white base, Removed gets red 0.72 + 0.28 ×
    // 210/255 ≈ 0.95 and green 0.72 + 0.28 × 50/255 ≈ 0.77, a pale red.
    constexpr double kShare = 0.28;
    return QColor::fromRgbF(
        static_cast<float>(base.redF() * (1 - kShare) + hue.redF() * kShare),
        static_cast<float>(base.greenF() * (1 - kShare) + hue.greenF() * kShare),
        static_cast<float>(base.blueF() * (1 - kShare) + hue.blueF() * kShare));
}

QString Side(const std::optional<KeptRow>& row, bool typeChanged, bool writableChanged) {
    // A missing side, as on an added or removed row, gives an empty cell.
    if (!row) return {};
    // The value is shown when known, otherwise the notification setting.
    QString text = QString::fromStdString(
        (row->known & KeptRow::kValueKnown) != 0 ? row->value : row->notification);
    // Type and writability are added only when they differ between sides; value "5" with a changed
    // type "int" shows as "5 [int]".
    if (typeChanged) text += QStringLiteral(" [%1]").arg(QString::fromStdString(row->type));
    if (writableChanged) {
        text += row->writable ? QStringLiteral(" (writable)") : QStringLiteral(" (read-only)");
    }
    return text;
}

}  // namespace

DifferencesModel::DifferencesModel(QObject* parent) : QAbstractTableModel(parent) {}

void DifferencesModel::setChanges(std::vector<RowChange> changes) {
    beginResetModel();
    changes_ = std::move(changes);
    // visible_ is rebuilt inside the reset, so views never see rows that point to the replaced
    // changes.
    visible_.clear();
    for (std::size_t i = 0; i < changes_.size(); ++i) {
        if (shown(changes_[i].kind)) visible_.push_back(i);
    }
    endResetModel();
}

void DifferencesModel::setShown(ChangeKind kind, bool shown) {
    // The enum value indexes shown_ directly.
    shown_[static_cast<int>(kind)] = shown;
    refilter();
}

void DifferencesModel::refilter() {
    beginResetModel();
    visible_.clear();
    for (std::size_t i = 0; i < changes_.size(); ++i) {
        if (shown(changes_[i].kind)) visible_.push_back(i);
    }
    endResetModel();
}

int DifferencesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(visible_.size());
}

int DifferencesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 4;
}

QVariant DifferencesModel::data(const QModelIndex& index, int role) const {
    // Rows are checked against the visible count, not the size of changes_.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const RowChange& change = changeAt(index.row());
    // The tint covers every column of the row.
    if (role == Qt::BackgroundRole) return Tint(change.kind);
    // The tooltip repeats the cell text, so long values can be read in full.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    switch (index.column()) {
        case 0:
            return QString::fromLatin1(ChangeKindName(change.kind));
        case 1:
            return QString::fromStdString(change.name);
        case 2:
            // An Added row has no old side and a Removed row no new side, so those cells stay
            // empty whatever the fields hold.
            return change.kind == ChangeKind::Added
                       ? QString()
                       : Side(change.before, change.typeChanged, change.writableChanged);
        case 3:
            return change.kind == ChangeKind::Removed
                       ? QString()
                       : Side(change.after, change.typeChanged, change.writableChanged);
        default:
            return {};
    }
}

QVariant DifferencesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const kTitles[] = {"Change", "Name", "Old Value", "New Value"};
    // Sections outside 0 to 3 are turned away before the array is indexed.
    if (section < 0 || section > 3) return {};
    return tr(kTitles[section]);
}

std::vector<std::vector<std::string>> DifferencesModel::shownCells() const {
    std::vector<std::vector<std::string>> cells;
    cells.reserve(visible_.size());
    for (std::size_t index : visible_) cells.push_back(DifferenceCells(changes_[index]));
    return cells;
}

std::size_t DifferencesModel::count(ChangeKind kind) const {
    std::size_t total = 0;
    // Each match adds 1, across all changes, whether or not their kind is shown.
    for (const RowChange& change : changes_) total += change.kind == kind;
    return total;
}

}  // namespace halyard
