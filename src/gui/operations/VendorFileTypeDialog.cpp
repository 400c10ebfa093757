/*
 * Asks for a vendor and a vendor identifier and joins them into a vendor-specific file type
 * string. Every edit copies both texts into members, and fileType() reads only those copies. OK is
 * enabled while both copies are non-empty.
 */
#include "gui/operations/VendorFileTypeDialog.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/common/DialogParts.h"

namespace halyard {

VendorFileTypeDialog::VendorFileTypeDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Download Vendor"));
    auto* group = new QGroupBox(QStringLiteral("Vendor-specific Properties"), this);
    auto* form = new QFormLayout(group);
    vendor_ = new QLineEdit(group);
    identifier_ = new QLineEdit(group);
    vendor_->setObjectName(QStringLiteral("vendorEdit"));
    identifier_->setObjectName(QStringLiteral("identifierEdit"));
    form->addRow(QStringLiteral("Vendor:"), vendor_);
    form->addRow(QStringLiteral("Vendor Identifier:"), identifier_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    dialog_parts::AddOkCancel(this, &ok_, &cancel_);
    // Both boxes start empty, so OK starts disabled.
    ok_->setEnabled(false);
    connect(vendor_, &QLineEdit::textChanged, this, &VendorFileTypeDialog::textsChanged);
    connect(identifier_, &QLineEdit::textChanged, this, &VendorFileTypeDialog::textsChanged);
    setMinimumWidth(360);
}

void VendorFileTypeDialog::textsChanged() {
    vendorName_ = vendor_->text();
    vendorIdentifier_ = identifier_->text();
    // There is no trimming, so a single space counts as text and enables OK.
    ok_->setEnabled(!vendorName_.isEmpty() && !vendorIdentifier_.isEmpty());
}

QString VendorFileTypeDialog::fileType() const {
    // For vendor "V" and identifier "7" this yields "X V 7".
    return QStringLiteral("X ") + vendorName_ + QLatin1Char(' ') + vendorIdentifier_;
}

}  // namespace halyard
