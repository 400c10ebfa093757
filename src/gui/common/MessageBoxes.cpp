/*
 * Routes every message box through one show function, which either calls a process-wide hook or
 * builds and runs a real modal QMessageBox. The convenience functions only fill in a Box.
 */
#include "gui/common/MessageBoxes.h"

namespace halyard {

namespace {
MessageBoxes::Hook& CurrentHook() {
    // A function-local static, so the hook exists on first use whatever the static initialization
    // order; it stays empty until setHook.
    static MessageBoxes::Hook hook;
    return hook;
}
}  // namespace

void MessageBoxes::setHook(Hook hook) { CurrentHook() = std::move(hook); }

bool MessageBoxes::hooked() { return static_cast<bool>(CurrentHook()); }

void MessageBoxes::information(QWidget* owner, const QString& text) {
    show(owner, {QMessageBox::Information, QStringLiteral("Halyard"), text, QMessageBox::Ok});
}

QMessageBox::StandardButton MessageBoxes::question(QWidget* owner, const QString& title,
                                                   const QString& text) {
    return show(owner, {QMessageBox::Question, title, text,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No});
}

QMessageBox::StandardButton MessageBoxes::show(QWidget* owner, const Box& box) {
    if (CurrentHook()) return CurrentHook()(box);
    QMessageBox message(box.icon, box.title, box.text, box.buttons, owner);
    if (box.defaultButton != QMessageBox::NoButton) message.setDefaultButton(box.defaultButton);
    // With standard buttons, exec returns the pressed button's value, hence the cast.
    return static_cast<QMessageBox::StandardButton>(message.exec());
}

}  // namespace halyard
