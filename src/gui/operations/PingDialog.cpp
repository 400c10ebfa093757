/*
 * Builds the ping form with host, repetitions, timeout and size, keeps OK disabled until a host is
 * typed, and on OK turns the fields into a ping request. open runs the dialog modally and passes
 * the request to the callback only after the dialog has been destroyed, so the session runs with
 * no dialog left open.
 */
#include "gui/operations/PingDialog.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/common/DialogParts.h"

namespace halyard {

PingDialog::PingDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Halyard Ping"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));
    // Default settings supply the starting repetitions, timeout and size.
    const PingSettings initial;
    auto* group = new QGroupBox(QStringLiteral("Ping Properties"), this);
    auto* form = new QFormLayout(group);
    // A name or an address of either family, as the trace route takes.
    host_ = new QLineEdit(group);
    host_->setMaxLength(256);  // the device keeps at most 256 characters
    host_->setPlaceholderText(tr("name or address"));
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
    // Nothing to ping without a host.
    ok_->setEnabled(false);
    connect(host_, &QLineEdit::textChanged, this,
            [this](const QString& text) { ok_->setEnabled(!text.trimmed().isEmpty()); });
    host_->setFocus();
}

PingSettings PingDialog::settings() const {
    PingSettings s;
    // Only the host is trimmed; the other fields go out exactly as typed.
    s.host = host_->text().trimmed().toStdString();
    s.repetitions = repetitions_->text().toStdString();
    s.timeout = timeout_->text().toStdString();
    s.size = size_->text().toStdString();
    return s;
}

void PingDialog::accept() {
    // No check is repeated here; the request is built from the fields as they stand.
    request_ = MakePingRequest(settings());
    QDialog::accept();
}

void PingDialog::open(QWidget* owner, const QString& device, const Run& run) {
    OperationRequest request;
    {
        PingDialog dialog(owner);
        dialog_parts::NameDeviceInTitle(&dialog, device);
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
