#include "gui/common/DialogParts.h"

#include <QBoxLayout>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>

namespace halyard::dialog_parts {

QLineEdit* DigitsEdit(const QString& text, QWidget* parent) {
    auto* edit = new QLineEdit(text, parent);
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
    *ok = new QPushButton(QStringLiteral("OK"), dialog);
    *cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    (*ok)->setObjectName(QStringLiteral("okButton"));
    (*cancel)->setObjectName(QStringLiteral("cancelButton"));
    (*ok)->setDefault(true);
    QObject::connect(*ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(*cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(*ok);
    row->addWidget(*cancel);
    static_cast<QBoxLayout*>(dialog->layout())->addLayout(row);
}

void NameDeviceInTitle(QDialog* dialog, const QString& device) {
    if (device.isEmpty()) return;
    dialog->setWindowTitle(QObject::tr("%1 \u2014 %2").arg(dialog->windowTitle(), device));
}

}  // namespace halyard::dialog_parts
