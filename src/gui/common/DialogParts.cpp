/*
 * Factory helpers for the controls and wiring the operation dialogs share. Each helper parents
 * what it creates to the given widget or dialog, so Qt deletes it with that owner. The button
 * helper appends to the dialog's existing layout, so it must run after that layout is set.
 */
#include "gui/common/DialogParts.h"

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>

namespace halyard::dialog_parts {

QLineEdit* DigitsEdit(const QString& text, QWidget* parent) {
    auto* edit = new QLineEdit(text, parent);
    // The pattern also matches zero digits, so the box can be emptied. The validator is parented
    // to the edit and is deleted with it.
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), edit));
    edit->setMaximumWidth(90);
    return edit;
}

QSpinBox* DelaySpin(QWidget* parent) {
    auto* spin = new QSpinBox(parent);
    spin->setRange(0, 999);
    spin->setValue(0);
    spin->setMaximumWidth(90);
    return spin;
}

QString DelayText(const QSpinBox* spin) { return spin->text(); }

void AddOkCancel(QDialog* dialog, QPushButton** ok, QPushButton** cancel) {
    // The platform's order and texts for the two buttons.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    *ok = buttons->button(QDialogButtonBox::Ok);
    *cancel = buttons->button(QDialogButtonBox::Cancel);
    (*ok)->setObjectName(QStringLiteral("okButton"));
    (*cancel)->setObjectName(QStringLiteral("cancelButton"));
    (*ok)->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // The cast assumes the dialog already has a box layout, and the buttons land after everything
    // added to it before.
    static_cast<QBoxLayout*>(dialog->layout())->addWidget(buttons);
}

void NameDeviceInTitle(QDialog* dialog, const QString& device) {
    if (device.isEmpty()) return;
    // For the title "Reboot" and the device "lab", the title becomes "Reboot — lab"; an empty
    // device leaves the title unchanged.
    dialog->setWindowTitle(QObject::tr("%1 \u2014 %2").arg(dialog->windowTitle(), device));
}

}  // namespace halyard::dialog_parts
