#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "store/HeardDeviceStore.h"

namespace halyard {

// The devices heard as a table: one row per identity, as the store lists
// them. The sort role gives each column's natural order (times by their
// value, texts as shown).
class HeardDevicesModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { Identity, Manufacturer, ProductClass, Software, Address, LastSeen, PinnedBy };
    static constexpr int kColumns = PinnedBy + 1;
    static constexpr int kSortRole = Qt::UserRole;

    explicit HeardDevicesModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void setDevices(std::vector<HeardDevice> devices);
    // The device of this row, or nullptr.
    const HeardDevice* device(int row) const;
    // The row of the device with this identity, or -1.
    int rowOf(const std::string& identity) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // "2026-12-14 16:06:22", local time, as halyard-cli shows it.
    static QString timeText(std::int64_t secondsSinceEpoch);

  private:
    QString text(const HeardDevice& device, int column) const;
    QString details(const HeardDevice& device) const;

    std::vector<HeardDevice> devices_;
};

}  // namespace halyard
