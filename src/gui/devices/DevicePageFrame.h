#pragma once

#include <QString>

class QGridLayout;
class QLineEdit;
class QWidget;

namespace halyard {

// The frame both device pages share: the light background, a group box with
// a two-line description and a separator; returns the grid for the fields.
QGridLayout* BuildDevicePageFrame(QWidget* page, const QString& title, const QString& description);

// A box that takes digits only (ports).
void MakeDigitsOnly(QLineEdit* box);

}  // namespace halyard
