/*
 * Builds the download form, lets the operator replace the vendor-specific file type entry with a
 * type they name, and on OK checks the URL, asks before a firmware image and keeps the built
 * request. open runs the dialog modally and passes that request to the caller's callback only
 * after the dialog has been destroyed. fileTypeIndex_ and vendorTypeGiven_ carry the file type
 * choice from one activation of the combo to the next, so a cancelled vendor prompt can restore
 * what was shown before.
 */
#include "gui/operations/DownloadDialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <QUrl>

#include "gui/common/DialogParts.h"
#include "gui/common/MessageBoxes.h"
#include "gui/operations/VendorFileTypeDialog.h"

namespace halyard {

namespace {

// Combo index of the vendor-specific file type. Choosing it opens VendorFileTypeDialog, and an
// accepted vendor type replaces the item at this index.
constexpr int kVendorSpecific = 5;

// A combo that starts with one selected item and lets the operator type another value; with
// InsertAlphabetically, an entered value is added in sorted order rather than at the end.
QComboBox* EditableCombo(const char* item, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::InsertAlphabetically);
    combo->addItem(QString::fromUtf8(item));
    combo->setCurrentIndex(0);
    return combo;
}

// A control followed by its unit, as "seconds." after the delay.
QWidget* WithUnit(QWidget* control, const QString& unit, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    // Zero margins keep the nested row from adding padding beyond that of the other form rows.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(control);
    layout->addWidget(new QLabel(unit, row));
    // The stretch keeps the control and its unit together on the left instead of spreading them
    // across the row.
    layout->addStretch(1);
    return row;
}

}  // namespace

DownloadDialog::DownloadDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Halyard Download"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));
    // Default-constructed settings supply the URL shown at first.
    const DownloadSettings initial;
    auto* group = new QGroupBox(QStringLiteral("Download Properties"), this);
    auto* form = new QFormLayout(group);

    fileType_ = new QComboBox(group);
    for (const auto& type : DownloadFileTypes()) fileType_->addItem(QString::fromStdString(type));
    fileType_->setCurrentIndex(0);
    // activated fires only on a user choice, not on the setCurrentIndex calls in fileTypeChosen,
    // so restoring or replacing the selection does not reopen the vendor prompt.
    connect(fileType_, &QComboBox::activated, this, &DownloadDialog::fileTypeChosen);
    url_ = new QLineEdit(QString::fromStdString(initial.url), group);
    target_ = EditableCombo(kExtractFromUrl, group);
    username_ = new QLineEdit(group);
    password_ = new QLineEdit(group);
    password_->setEchoMode(QLineEdit::Password);
    delay_ = dialog_parts::DelaySpin(group);
    size_ = EditableCombo(kAutoSize, group);
    size_->setMaximumWidth(120);
    fileType_->setObjectName(QStringLiteral("fileTypeCombo"));
    url_->setObjectName(QStringLiteral("urlEdit"));
    target_->setObjectName(QStringLiteral("targetNameCombo"));
    username_->setObjectName(QStringLiteral("usernameEdit"));
    password_->setObjectName(QStringLiteral("passwordEdit"));
    delay_->setObjectName(QStringLiteral("delaySpin"));
    size_->setObjectName(QStringLiteral("sizeCombo"));

    form->addRow(QStringLiteral("File Type:"), fileType_);
    form->addRow(QStringLiteral("File URL:"), url_);
    form->addRow(QStringLiteral("Target Name:"), target_);
    form->addRow(QStringLiteral("Username:"), username_);
    form->addRow(QStringLiteral("Password:"), password_);
    form->addRow(QStringLiteral("Delay:"), WithUnit(delay_, QStringLiteral("seconds."), group));
    form->addRow(QStringLiteral("Size:"), WithUnit(size_, QStringLiteral("bytes."), group));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    dialog_parts::AddOkCancel(this, &ok_, &cancel_);
    setMinimumWidth(440);
}

void DownloadDialog::setDeviceName(const QString& device) {
    device_ = device;
    dialog_parts::NameDeviceInTitle(this, device);
}

void DownloadDialog::fileTypeChosen(int index) {
    // Any other index is only remembered as the choice to go back to.
    if (index != kVendorSpecific) {
        fileTypeIndex_ = index;
        return;
    }
    VendorFileTypeDialog vendor(this);
    if (VendorFileTypeDialog::Modal::exec(vendor) != QDialog::Accepted) {
        // Cancelled: a vendor's type given before stays; the bare "X Vendor
        // Specific" is never sent, the type chosen before comes back instead.
        if (vendorTypeGiven_) {
            // The combo still shows the vendor item at this index, whose text is the type given
            // earlier, so that item stays selected.
            fileTypeIndex_ = kVendorSpecific;
        } else {
            fileType_->setCurrentIndex(fileTypeIndex_);
        }
        return;
    }
    vendorTypeGiven_ = true;
    // Removing and reinserting at the same index swaps the item's text in place, and the items
    // after it keep their indices.
    fileType_->removeItem(kVendorSpecific);
    fileType_->insertItem(kVendorSpecific, vendor.fileType());
    fileType_->setCurrentIndex(kVendorSpecific);
    fileTypeIndex_ = kVendorSpecific;
}

DownloadSettings DownloadDialog::settings(const std::string& commandKey) const {
    DownloadSettings s;
    s.commandKey = commandKey;
    // currentText is what goes out, so after a vendor type is given the vendor's own text is sent
    // as the file type, not the label of the original item.
    s.fileType = fileType_->currentText().toStdString();
    s.url = url_->text().toStdString();
    s.targetName = target_->currentText().toStdString();
    s.username = username_->text().toStdString();
    s.password = password_->text().toStdString();
    s.size = size_->currentText().toStdString();
    s.delay = dialog_parts::DelayText(delay_).toStdString();
    return s;
}

void DownloadDialog::accept() {
    // The device could not fetch from a URL without a host: said now, not
    // after a session with it.
    const QUrl url(url_->text().trimmed());
    if (!url.isValid() || url.host().isEmpty()) {
        MessageBoxes::information(
            this, tr("The file URL needs a host, as in http://192.0.2.10/firmware.bin."));
        // Focus goes back to the URL field and the dialog stays open so the URL can be corrected.
        url_->setFocus();
        return;
    }
    // Index 0 is the type the question treats as a firmware image; any answer but Yes leaves the
    // dialog open and builds no request.
    if (fileType_->currentIndex() == 0) {
        const QString question =
            tr("Send the firmware image\n%1\nto \"%2\"? The device installs it and restarts.")
                .arg(url_->text().trimmed(), device_.isEmpty() ? tr("the device") : device_);
        if (MessageBoxes::question(this, tr("Halyard"), question) != QMessageBox::Yes) return;
    }
    // The command key is drawn only after both checks pass, so a refused or declined OK uses none.
    request_ = MakeDownloadRequest(settings(NextCommandKey()));
    QDialog::accept();
}

void DownloadDialog::open(QWidget* owner, const QString& device, const Run& run) {
    OperationRequest request;
    {
        DownloadDialog dialog(owner);
        dialog.setDeviceName(device);
        // Cancel returns without calling run.
        if (Modal::exec(dialog) != QDialog::Accepted) return;
        // The request is copied out so it outlives the dialog, which is destroyed at the end of
        // this block.
        request = dialog.request();
    }
    // The dialog is gone before the session starts.
    run(request);
}

}  // namespace halyard
