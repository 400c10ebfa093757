#include "gui/operations/PingDialog.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "gui/common/DialogParts.h"

namespace halyard {

namespace {

// Four decimal fields of 0 to 255; partial addresses stay editable.
QLineEdit* AddressEdit(QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    const QString field = QStringLiteral("(25[0-5]|2[0-4]\\d|1\\d\\d|[1-9]?\\d)");
    const QRegularExpression address(QStringLiteral("(%1\\.){3}%1").arg(field));
    edit->setValidator(new QRegularExpressionValidator(address, edit));
    edit->setPlaceholderText(QStringLiteral("0.0.0.0"));
    edit->setMaximumWidth(170);
    return edit;
}

}  // namespace

PingDialog::PingDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Halyard Ping"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));
    const PingSettings initial;
    auto* group = new QGroupBox(QStringLiteral("Ping Properties"), this);
    auto* form = new QFormLayout(group);
    host_ = AddressEdit(group);
    repetitions_ = dialog_parts::DigitsEdit(QString::fromStdString(initial.repetitions), group);
    timeout_ = dialog_parts::DigitsEdit(QString::fromStdString(initial.timeout), group);
    size_ = dialog_parts::DigitsEdit(QString::fromStdString(initial.size), group);
    host_->setObjectName(QStringLiteral("hostEdit"));
    repetitions_->setObjectName(QStringLiteral("repetitionsEdit"));
    timeout_->setObjectName(QStringLiteral("timeoutEdit"));
    size_->setObjectName(QStringLiteral("sizeEdit"));
    form->addRow(QStringLiteral("Host:"), host_);
    form->addRow(QStringLiteral("Repetitions:"), repetitions_);
    form->addRow(QStringLiteral("Timeout (ms):"), timeout_);
    form->addRow(QStringLiteral("Size (bytes):"), size_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    dialog_parts::AddOkCancel(this, &ok_, &cancel_);
    host_->setFocus();
}

PingSettings PingDialog::settings() const {
    PingSettings s;
    s.host = host_->text().toStdString();
    s.repetitions = repetitions_->text().toStdString();
    s.timeout = timeout_->text().toStdString();
    s.size = size_->text().toStdString();
    return s;
}

void PingDialog::accept() {
    request_ = MakePingRequest(settings());
    QDialog::accept();
}

void PingDialog::open(QWidget* owner, const QString& device, const Run& run) {
    OperationRequest request;
    {
        PingDialog dialog(owner);
        dialog_parts::NameDeviceInTitle(&dialog, device);
        if (Modal::exec(dialog) != QDialog::Accepted) return;
        request = dialog.request();
    }
    // The dialog is gone before the session starts.
    run(request);
}

}  // namespace halyard
