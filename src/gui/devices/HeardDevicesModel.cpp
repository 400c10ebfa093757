/*
 * Holds the heard devices in a vector and serves them to Qt views as a flat table, one row per
 * vector element in the order given to setDevices. Each setDevices replaces the whole list inside
 * a model reset, so views and any sorting proxy rebuild from scratch. Cells come from the fields
 * of HeardDevice. The tooltip gathers the fields the columns leave out, with the connection
 * request URL's password masked. The sort role gives Last seen as its number of seconds and every
 * other column as its shown text.
 */
#include "gui/devices/HeardDevicesModel.h"

#include <QDateTime>

#include "cwmp/SecretMask.h"

namespace halyard {

namespace {

// QString::fromStdString reads the bytes as UTF-8.
QString Qt8(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

void HeardDevicesModel::setDevices(std::vector<HeardDevice> devices) {
    // The reset makes attached views drop every index before the vector is replaced; any pointer
    // returned earlier by device() must not be used after this call.
    beginResetModel();
    devices_ = std::move(devices);
    endResetModel();
}

const HeardDevice* HeardDevicesModel::device(int row) const {
    // A row out of range, such as -1 from rowOf, gives nullptr; with three devices, row 3 gives
    // nullptr too.
    if (row < 0 || row >= static_cast<int>(devices_.size())) return nullptr;
    return &devices_[static_cast<std::size_t>(row)];
}

// A linear scan that returns the first device whose identity matches.
int HeardDevicesModel::rowOf(const std::string& identity) const {
    for (std::size_t i = 0; i < devices_.size(); ++i) {
        if (devices_[i].identity == identity) return static_cast<int>(i);
    }
    return -1;
}

int HeardDevicesModel::rowCount(const QModelIndex& parent) const {
    // A table has no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(devices_.size());
}

int HeardDevicesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

// fromSecsSinceEpoch gives local time, and the fixed format does not follow the locale; 0 shows as
// "1970-01-01 00:00:00" only where local time is UTC.
QString HeardDevicesModel::timeText(std::int64_t secondsSinceEpoch) {
    return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString HeardDevicesModel::text(const HeardDevice& device, int column) const {
    switch (column) {
        case Identity:
            return Qt8(device.identity);
        case Manufacturer:
            return Qt8(device.manufacturer);
        case ProductClass:
            return Qt8(device.productClass);
        case Software:
            return Qt8(device.softwareVersion);
        case Address:
            return Qt8(device.address);
        case LastSeen:
            return timeText(device.lastSeen);
        case PinnedBy:
            return Qt8(device.pinnedBy);
        default:
            return {};
    }
}

// What the columns leave out, for the row's tooltip.
QString HeardDevicesModel::details(const HeardDevice& device) const {
    QStringList lines;
    // Fields the device left empty get no line, so the tooltip lists only what was reported.
    const auto add = [&lines](const QString& label, const std::string& value) {
        if (!value.empty()) lines << label.arg(Qt8(value));
    };
    add(tr("OUI: %1"), device.oui);
    add(tr("Serial number: %1"), device.serialNumber);
    add(tr("Hardware: %1"), device.hardwareVersion);
    add(tr("Connection request URL: %1"), MaskUrlPassword(device.connectionRequestUrl));
    add(tr("Data model: %1"), device.dataModelRoot);
    add(tr("Last events: %1"), device.events);
    // First seen is always the last line, even when every other field is empty.
    lines << tr("First seen: %1").arg(timeText(device.firstSeen));
    return lines.join(QLatin1Char('\n'));
}

QVariant HeardDevicesModel::data(const QModelIndex& index, int role) const {
    // An invalid index or an out-of-range row gives an empty QVariant for every role.
    const HeardDevice* shown = index.isValid() ? device(index.row()) : nullptr;
    if (!shown) return {};
    switch (role) {
        case Qt::DisplayRole:
            return text(*shown, index.column());
        case Qt::ToolTipRole:
            return details(*shown);
        case kSortRole:
            // Last seen sorts by its seconds as a number; every other column sorts by its shown
            // text.
            if (index.column() == LastSeen) return QVariant::fromValue<qlonglong>(shown->lastSeen);
            return text(*shown, index.column());
        default:
            return {};
    }
}

QVariant HeardDevicesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The vertical header and all other roles get no data.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case Identity:
            return tr("Identity");
        case Manufacturer:
            return tr("Manufacturer");
        case ProductClass:
            return tr("Product class");
        case Software:
            return tr("Software");
        case Address:
            return tr("Address");
        case LastSeen:
            return tr("Last seen");
        case PinnedBy:
            return tr("Pinned by");
        default:
            return {};
    }
}

}  // namespace halyard
