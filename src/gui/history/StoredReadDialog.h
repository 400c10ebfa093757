#pragma once

#include <QDialog>

#include "gui/common/ModalHook.h"
#include "store/KeptRead.h"

class QTableWidget;

namespace halyard {

// A kept read shown again as it was: its rows read-only, labelled with its
// time, path and device, and exportable as the results list is.
class StoredReadDialog : public QDialog {
    Q_OBJECT
  public:
    using Modal = ModalHook<StoredReadDialog>;

    explicit StoredReadDialog(KeptRead read, QWidget* parent = nullptr);

    const KeptRead& read() const { return read_; }
    QTableWidget* table() const { return table_; }
    void exportRows();

  private:
    std::vector<std::string> headers() const;
    std::vector<std::vector<std::string>> cells() const;

    KeptRead read_;
    bool attributes_ = false;
    bool values_ = true;
    QTableWidget* table_ = nullptr;
};

}  // namespace halyard
