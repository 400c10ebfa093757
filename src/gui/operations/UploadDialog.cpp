/*
 * Builds an Upload request from a file type, an optional instance, a destination URL with
 * credentials, and a delay. The type list comes from UploadFileTypes(), with the first entry
 * selected. Picking a type enables the Instance box only for types that take one, and accept()
 * passes that enabled state along so a disabled box's text is left out. Each OK draws a new
 * CommandKey, and open() hands the request to run only after the dialog is destroyed.
 */
#include "gui/operations/UploadDialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "gui/common/DialogParts.h"

namespace halyard {

UploadDialog::UploadDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Halyard Upload"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));
    const UploadSettings initial;
    auto* group = new QGroupBox(QStringLiteral("Upload Properties"), this);
    auto* form = new QFormLayout(group);

    auto* typeRow = new QWidget(group);
    auto* typeLayout = new QHBoxLayout(typeRow);
    typeLayout->setContentsMargins(0, 0, 0, 0);
    fileType_ = new QComboBox(typeRow);
    fileType_->setObjectName(QStringLiteral("fileTypeCombo"));
    for (const auto& type : UploadFileTypes()) fileType_->addItem(QString::fromStdString(type));
    fileType_->setCurrentIndex(0);
    // activated fires only on the operator's choice, not on the setCurrentIndex above, so the
    // Instance box keeps its initial disabled state until a type is picked.
    connect(fileType_, &QComboBox::activated, this, &UploadDialog::fileTypeChosen);
    instance_ = new QLineEdit(typeRow);
    instance_->setObjectName(QStringLiteral("instanceEdit"));
    instance_->setEnabled(false);
    instance_->setMaximumWidth(50);
    typeLayout->addWidget(fileType_, 1);
    typeLayout->addWidget(new QLabel(QStringLiteral("Instance:"), typeRow));
    typeLayout->addWidget(instance_);

    // The URL box starts with the default settings' URL; the user name and password start empty.
    url_ = new QLineEdit(QString::fromStdString(initial.url), group);
    username_ = new QLineEdit(group);
    password_ = new QLineEdit(group);
    // Password echo mode hides the typing on screen only; settings() still reads the plain text.
    password_->setEchoMode(QLineEdit::Password);
    delay_ = dialog_parts::DelaySpin(group);
    url_->setObjectName(QStringLiteral("urlEdit"));
    username_->setObjectName(QStringLiteral("usernameEdit"));
    password_->setObjectName(QStringLiteral("passwordEdit"));
    delay_->setObjectName(QStringLiteral("delaySpin"));
    auto* delayRow = new QWidget(group);
    auto* delayLayout = new QHBoxLayout(delayRow);
    delayLayout->setContentsMargins(0, 0, 0, 0);
    delayLayout->addWidget(delay_);
    delayLayout->addWidget(new QLabel(QStringLiteral("seconds."), delayRow));
    delayLayout->addStretch(1);

    form->addRow(QStringLiteral("File Type:"), typeRow);
    form->addRow(QStringLiteral("File URL:"), url_);
    form->addRow(QStringLiteral("Username:"), username_);
    form->addRow(QStringLiteral("Password:"), password_);
    form->addRow(QStringLiteral("Delay:"), delayRow);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    dialog_parts::AddOkCancel(this, &ok_, &cancel_);
    setMinimumWidth(440);
}

void UploadDialog::fileTypeChosen(int index) {
    // The typed instance stays in the box either way; a disabled box is not sent.
    const bool takesInstance = UploadTypeTakesInstance(fileType_->itemText(index).toStdString());
    instance_->setEnabled(takesInstance);
    // Focus moves to the box only when it becomes usable, so the operator can type the instance at
    // once.
    if (takesInstance) instance_->setFocus();
}

UploadSettings UploadDialog::settings(const std::string& commandKey) const {
    UploadSettings s;
    s.commandKey = commandKey;
    s.fileType = fileType_->currentText().toStdString();
    s.instance = instance_->text().toStdString();
    s.url = url_->text().toStdString();
    s.username = username_->text().toStdString();
    s.password = password_->text().toStdString();
    // The delay goes as the text DelayText makes from the spin box, not as the box's integer.
    s.delay = dialog_parts::DelayText(delay_).toStdString();
    return s;
}

void UploadDialog::accept() {
    // NextCommandKey() is called on every OK, so each accepted dialog gets its own key. The
    // Instance box's enabled state decides whether its text belongs in the request.
    request_ = MakeUploadRequest(settings(NextCommandKey()), instance_->isEnabled());
    QDialog::accept();
}

void UploadDialog::open(QWidget* owner, const QString& device, const Run& run) {
    OperationRequest request;
    {
        UploadDialog dialog(owner);
        dialog_parts::NameDeviceInTitle(&dialog, device);
        if (Modal::exec(dialog) != QDialog::Accepted) return;
        request = dialog.request();
    }
    // The dialog is gone before the session starts.
    run(request);
}

}  // namespace halyard
