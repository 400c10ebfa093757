/*
 * Collects a host and four numeric trace-route settings, then builds the request that starts the
 * diagnostic. The numeric boxes start from a default-constructed TraceRouteSettings, and OK stays
 * disabled until the host holds non-blank text. accept() stores the request built from settings().
 * open() copies that request out of a scoped dialog and calls run only after the dialog is
 * destroyed; Cancel calls nothing.
 */
#include "gui/operations/TraceRouteDialog.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/common/DialogParts.h"

namespace halyard {

TraceRouteDialog::TraceRouteDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Halyard Trace Route"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));
    const TraceRouteSettings initial;
    auto* group = new QGroupBox(QStringLiteral("Trace Route Properties"), this);
    auto* form = new QFormLayout(group);
    host_ = new QLineEdit(group);
    host_->setMaxLength(256);  // the device keeps at most 256 characters
    host_->setPlaceholderText(QStringLiteral("name or address"));
    const auto digits = [group](const std::string& text) {
        return dialog_parts::DigitsEdit(QString::fromStdString(text), group);
    };
    // Each numeric box comes from the shared digits editor, pre-filled with that setting's default
    // text.
    tries_ = digits(initial.tries);
    timeout_ = digits(initial.timeout);
    size_ = digits(initial.size);
    maxHops_ = digits(initial.maxHops);
    host_->setObjectName(QStringLiteral("hostEdit"));
    tries_->setObjectName(QStringLiteral("triesEdit"));
    timeout_->setObjectName(QStringLiteral("timeoutEdit"));
    size_->setObjectName(QStringLiteral("sizeEdit"));
    maxHops_->setObjectName(QStringLiteral("maxHopsEdit"));
    form->addRow(QStringLiteral("Host:"), host_);
    form->addRow(QStringLiteral("Tries per hop:"), tries_);
    form->addRow(QStringLiteral("Timeout (ms):"), timeout_);
    form->addRow(QStringLiteral("Size (bytes):"), size_);
    form->addRow(QStringLiteral("Max hop count:"), maxHops_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    dialog_parts::AddOkCancel(this, &ok_, &cancel_);
    // Nothing to trace without a host.
    ok_->setEnabled(false);
    connect(host_, &QLineEdit::textChanged, this,
            [this](const QString& text) { ok_->setEnabled(!text.trimmed().isEmpty()); });
    host_->setFocus();
}

TraceRouteSettings TraceRouteDialog::settings() const {
    TraceRouteSettings s;
    // Only the host is trimmed; the numeric texts go as typed, and an emptied box goes out as an
    // empty string.
    s.host = host_->text().trimmed().toStdString();
    s.tries = tries_->text().toStdString();
    s.timeout = timeout_->text().toStdString();
    s.size = size_->text().toStdString();
    s.maxHops = maxHops_->text().toStdString();
    return s;
}

void TraceRouteDialog::accept() {
    request_ = MakeTraceRouteRequest(settings());
    QDialog::accept();
}

void TraceRouteDialog::open(QWidget* owner, const QString& device, const Run& run) {
    OperationRequest request;
    {
        TraceRouteDialog dialog(owner);
        dialog_parts::NameDeviceInTitle(&dialog, device);
        if (Modal::exec(dialog) != QDialog::Accepted) return;
        // The request is copied because the dialog that owns it is destroyed at the end of this
        // block.
        request = dialog.request();
    }
    // The dialog is gone before the session starts.
    run(request);
}

}  // namespace halyard
