#pragma once

#include <QString>

class QDialog;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;

namespace halyard {

// Small pieces the operation dialogs share.
namespace dialog_parts {

// An edit that takes digits only (and may be emptied).
QLineEdit* DigitsEdit(const QString& text, QWidget* parent);
// The delay box: 0 to 999 seconds, starting at 0.
QSpinBox* DelaySpin(QWidget* parent);
// The delay box's text as the operator sees it.
QString DelayText(const QSpinBox* spin);
// OK (default) and Cancel in a QDialogButtonBox, wired to the dialog's accept and reject; named
// "okButton" and "cancelButton".
void AddOkCancel(QDialog* dialog, QPushButton** ok, QPushButton** cancel);
// A dialog that sends something names the device it goes to in its title.
void NameDeviceInTitle(QDialog* dialog, const QString& device);

}  // namespace dialog_parts
}  // namespace halyard
