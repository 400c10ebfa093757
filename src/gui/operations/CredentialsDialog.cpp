/*
 * Asks for a user name and password, either with a modal dialog or through a replaceable hook. ask
 * consults the hook first; otherwise it runs the dialog and returns the credentials only on OK.
 * accept records the user name in a process-wide static, so the next dialog starts with it, while
 * the password is never kept beyond the dialog.
 */
#include "gui/operations/CredentialsDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace halyard {

namespace {
CredentialsDialog::Hook& CurrentHook() {
    // An empty hook means ask shows the real dialog; setHook with an empty function restores that.
    static CredentialsDialog::Hook hook;
    return hook;
}

// The user name typed last in this program's life; the password never stays.
QString& LastUsername() {
    static QString name;
    return name;
}
}  // namespace

CredentialsDialog::CredentialsDialog(const QString& message, QWidget* parent)
    : QDialog(parent), username_(new QLineEdit(this)), password_(new QLineEdit(this)) {
    setWindowTitle(QStringLiteral("Halyard"));
    auto* text = new QLabel(message, this);
    text->setWordWrap(true);
    // Plain text keeps the caller's message from being read as rich-text markup.
    text->setTextFormat(Qt::PlainText);
    password_->setEchoMode(QLineEdit::Password);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("User name:"), username_);
    form->addRow(QStringLiteral("Password:"), password_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(360);
    username_->setObjectName(QStringLiteral("usernameEdit"));
    password_->setObjectName(QStringLiteral("passwordEdit"));
    username_->setText(LastUsername());
    // With a name already filled in, typing starts at the password.
    if (!username_->text().isEmpty()) password_->setFocus();
}

void CredentialsDialog::accept() {
    // Only OK stores the name; Cancel leaves the last one unchanged.
    LastUsername() = username_->text();
    QDialog::accept();
}

Credentials CredentialsDialog::credentials() const {
    // Both fields are converted to UTF-8 std::string values.
    return {username_->text().toStdString(), password_->text().toStdString()};
}

std::optional<Credentials> CredentialsDialog::ask(QWidget* parent, const QString& message) {
    // A set hook answers in place of the dialog, and no widget is shown.
    if (CurrentHook()) return CurrentHook()(message);
    CredentialsDialog dialog(message, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.credentials();
}

void CredentialsDialog::setHook(Hook hook) { CurrentHook() = std::move(hook); }

}  // namespace halyard
