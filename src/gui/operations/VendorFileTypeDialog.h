#pragma once

#include <QDialog>
#include <QString>

#include "gui/common/ModalHook.h"

class QLineEdit;
class QPushButton;

namespace halyard {

// "Download Vendor": the vendor and the vendor's identifier that make up a
// vendor-specific download file type. OK only while both hold text.
class VendorFileTypeDialog : public QDialog {
    Q_OBJECT
  public:
    using Modal = ModalHook<VendorFileTypeDialog>;

    explicit VendorFileTypeDialog(QWidget* parent = nullptr);

    // "X " + vendor + " " + identifier.
    QString fileType() const;

  private:
    void textsChanged();

    QLineEdit* vendor_ = nullptr;
    QLineEdit* identifier_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QString vendorName_;
    QString vendorIdentifier_;
};

}  // namespace halyard
