/*
 * Builds the shared layout of a device page and supplies a digits-only validator for its numeric
 * boxes.
 */
#include "gui/devices/DevicePageFrame.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace halyard {

QGridLayout* BuildDevicePageFrame(QWidget* page, const QString& title, const QString& description) {
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    // Paints the page with the palette's Light colour instead of the usual window colour;
    // setAutoFillBackground is what makes the Window role be painted at all.
    palette.setColor(QPalette::Window, palette.color(QPalette::Light));
    page->setPalette(palette);

    auto* outer = new QVBoxLayout(page);
    auto* group = new QGroupBox(title, page);
    outer->addWidget(group);
    auto* inner = new QVBoxLayout(group);
    auto* text = new QLabel(description, group);
    text->setWordWrap(true);
    inner->addWidget(text);
    auto* line = new QFrame(group);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    inner->addWidget(line);
    auto* grid = new QGridLayout;
    // Column 1, the field column, takes all the extra width, and the stretch after the grid keeps
    // the rows at the top.
    grid->setColumnStretch(1, 1);
    inner->addLayout(grid);
    inner->addStretch(1);
    return grid;
}

void MakeDigitsOnly(QLineEdit* box) {
    // The pattern also matches an empty box, so the field can be cleared.
    box->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), box));
}

}  // namespace halyard
