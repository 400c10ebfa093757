/*
 * A modal form that asks for a vendor name and a vendor identifier, with OK enabled only while
 * both fields are non-empty. Each edit copies both texts into members, and fileType() joins them
 * into the download's file type.
 */
#include "app/gui/CDownloadVendor.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/gui/DialogParts.h"

namespace halyard {

CDownloadVendor::CDownloadVendor(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Download Vendor"));
    auto* group = new QGroupBox(QStringLiteral("Vendor-specific Properties"), this);
    auto* form = new QFormLayout(group);
    vendor_ = new QLineEdit(group);
    identifier_ = new QLineEdit(group);
    form->addRow(QStringLiteral("Vendor:"), vendor_);
    form->addRow(QStringLiteral("Vendor Identifier:"), identifier_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    dialog_parts::AddOkCancel(this, &ok_, &cancel_);
    // Both fields start empty, so OK starts disabled until textsChanged enables it.
    ok_->setEnabled(false);
    connect(vendor_, &QLineEdit::textChanged, this, &CDownloadVendor::textsChanged);
    connect(identifier_, &QLineEdit::textChanged, this, &CDownloadVendor::textsChanged);
    setMinimumWidth(360);
}

void CDownloadVendor::textsChanged() {
    vendorName_ = vendor_->text();
    vendorIdentifier_ = identifier_->text();
    // Whitespace counts as text, so a field holding only spaces still enables OK.
    ok_->setEnabled(!vendorName_.isEmpty() && !vendorIdentifier_.isEmpty());
}

QString CDownloadVendor::fileType() const {
    // For example, vendor "Abc" and identifier "12" give "X Abc 12". The copies from the last edit
    // are used, not the live fields.
    return QStringLiteral("X ") + vendorName_ + QLatin1Char(' ') + vendorIdentifier_;
}

}  // namespace halyard
