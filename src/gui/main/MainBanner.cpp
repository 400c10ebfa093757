/*
 * Paints the main window's top banner and places three flat tool buttons on it whose clicks are
 * forwarded as the banner's own signals. The Help button also carries a menu with help and about
 * entries, and a deferred check after that menu closes corrects its hover look. The banner draws a
 * vertical gradient, a gold bottom line and the maker's and product's names right-aligned.
 */
#include "gui/main/MainBanner.h"

#include <QCursor>
#include <QIcon>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QToolButton>

#include "gui/common/Resources.h"

namespace halyard {

MainBanner::MainBanner(QWidget* parent) : QWidget(parent) {
    EnsureResources();
    setFixedHeight(kHeight);
    devices_ = makeButton(QStringLiteral("Devices"), QStringLiteral(":/icons/devices.svg"), 85);
    logs_ = makeButton(QStringLiteral("Logs"), QStringLiteral(":/icons/logs.svg"), 85);
    help_ = makeButton(QStringLiteral("Help"), QStringLiteral(":/icons/help.svg"), 60);
    devices_->setObjectName(QStringLiteral("devicesButton"));
    logs_->setObjectName(QStringLiteral("logsButton"));
    help_->setObjectName(QStringLiteral("helpButton"));
    // Buttons are placed by hand side by side, 85, 85 and 60 pixels wide, starting 10 pixels in
    // and 8 down.
    devices_->move(10, 8);
    logs_->move(10 + 85, 8);
    help_->move(10 + 170, 8);

    // The menu is owned by the Help button, so it is deleted with it.
    auto* menu = new QMenu(help_);
    menu->addAction(QStringLiteral("Halyard Help..."), this, &MainBanner::helpClicked);
    menu->addSeparator();
    menu->addAction(QStringLiteral("About Halyard"), this, &MainBanner::aboutClicked);
    help_->setMenu(menu);
    // In this mode clicking the button's main part emits clicked, which also goes to helpClicked;
    // only the arrow opens the menu.
    help_->setPopupMode(QToolButton::MenuButtonPopup);
    // The open menu takes the mouse, so the button never hears it leave and
    // would stay lit: once the menu is gone, it is lit only if the mouse is on it.
    connect(menu, &QMenu::aboutToHide, this, [this] {
        // A zero timer waits until the menu has actually gone before reading the cursor position;
        // tying it to the button drops it if the button is destroyed.
        QTimer::singleShot(0, help_, [this] {
            help_->setAttribute(Qt::WA_UnderMouse,
                                help_->rect().contains(help_->mapFromGlobal(QCursor::pos())));
            help_->update();
        });
    });

    connect(devices_, &QToolButton::clicked, this, &MainBanner::devicesClicked);
    connect(logs_, &QToolButton::clicked, this, &MainBanner::logsClicked);
    connect(help_, &QToolButton::clicked, this, &MainBanner::helpClicked);
}

QToolButton* MainBanner::makeButton(const QString& text, const QString& icon, int width) {
    auto* button = new QToolButton(this);
    button->setText(text);
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(26, 26));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setFixedSize(width, 50);
    // popupMode "1" is QToolButton::MenuButtonPopup, so only the Help button gets 12 pixels of
    // right padding to fit its 12-pixel arrow.
    button->setStyleSheet(QStringLiteral(
        "QToolButton { color: white; border: 1px solid transparent; border-radius: 4px; }"
        "QToolButton:hover { background: rgba(255,255,255,40);"
        " border-color: rgba(255,255,255,90); }"
        "QToolButton:pressed { background: rgba(0,0,0,40); }"
        "QToolButton[popupMode=\"1\"] { padding-right: 12px; }"
        "QToolButton::menu-button { border: none; background: transparent; width: 12px; }"));
    return button;
}

void MainBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient band(0, 0, 0, height());
    band.setColorAt(0.0, QColor(24, 58, 120));
    band.setColorAt(1.0, QColor(9, 28, 66));
    painter.fillRect(rect(), band);
    painter.setPen(QColor(255, 210, 74));
    // The line is drawn on the last pixel row so it stays inside the widget.
    painter.drawLine(0, height() - 1, width(), height() - 1);

    // The maker's name small above the product's, at the right end.
    QFont maker(QStringLiteral("Sans Serif"));
    maker.setPixelSize(13);
    maker.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    QFont product(QStringLiteral("Sans Serif"));
    product.setPixelSize(30);
    product.setBold(true);
    // The names share one 300-pixel box ending 20 pixels from the right edge, with 8 pixels above
    // and below; the maker's name is top-aligned and the product's bottom-aligned within it.
    const QRect textArea(width() - 320, 8, 300, height() - 16);
    painter.setFont(maker);
    painter.setPen(QColor(188, 214, 255));
    painter.drawText(textArea, Qt::AlignRight | Qt::AlignTop, QStringLiteral("CORVANE"));
    painter.setFont(product);
    painter.setPen(Qt::white);
    painter.drawText(textArea, Qt::AlignRight | Qt::AlignBottom, QStringLiteral("Halyard"));
}

}  // namespace halyard
