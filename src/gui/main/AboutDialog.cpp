#include "gui/main/AboutDialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "gui/common/Resources.h"

namespace halyard {

namespace {

// The header band: a gradient and the program's picture.
class AboutBand : public QWidget {
  public:
    // The fixed 52-pixel height matches the 32-pixel icon drawn 10 pixels from the top, leaving 10
    // below it.
    explicit AboutBand(QWidget* parent) : QWidget(parent) { setFixedHeight(52); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The gradient runs left to right across the full width, so it stretches as the dialog is
        // resized.
        QLinearGradient band(0, 0, width(), 0);
        band.setColorAt(0.0, QColor(9, 28, 66));
        band.setColorAt(1.0, QColor(47, 111, 208));
        painter.fillRect(rect(), band);
        QIcon(QStringLiteral(":/icons/app.svg")).paint(&painter, QRect(10, 10, 32, 32));
        QFont font = painter.font();
        font.setPixelSize(18);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        // Text starts 52 pixels in, just right of the icon, and is centred vertically in the band.
        painter.drawText(rect().adjusted(52, 0, 0, 0), Qt::AlignVCenter,
                         QStringLiteral("Corvane Halyard"));
    }
};

// A single function-local hook shared by every dialog; setOpenUrlHook replaces it.
AboutDialog::OpenUrlHook& CurrentOpenUrlHook() {
    static AboutDialog::OpenUrlHook hook;
    return hook;
}

// The version line comes first, then a blank line, then the fixed warranty paragraph.
QString InformationText(const QString& versionText) {
    return QStringLiteral("Halyard Version: ") + versionText +
           QStringLiteral(
               "\n\nLIMITED WARRANTY\n"
               "------------------------------------\n"
               "This program is provided \"as is\", without warranty of any kind, express or "
               "implied, including the warranties of merchantability and fitness for a particular "
               "purpose. In no event shall Corvane be liable for any claim, damages or other "
               "liability arising from the use of this program, including changes it makes to "
               "the devices it manages.");
}

}  // namespace

AboutDialog::AboutDialog(const QString& versionText, QWidget* parent)
    : QDialog(parent), information_(new QPlainTextEdit(this)) {
    // Called before any child paints an icon from a ":/" resource path.
    EnsureResources();
    setWindowTitle(QStringLiteral("About Halyard"));
    information_->setReadOnly(true);
    information_->setPlainText(InformationText(versionText));
    auto* legal = new QLabel(QStringLiteral("Copyright Corvane. All rights reserved."), this);
    auto* link = new QLabel(
        QStringLiteral("<a href=\"%1\">%2</a>").arg(makerSite().toString(), makerSite().host()),
        this);
    link->setObjectName(QStringLiteral("aboutLink"));
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The activated href is ignored; the link always opens makerSite through the same path as the
    // static opener, so a test hook applies here too.
    connect(link, &QLabel::linkActivated, this, [] { openMakerSite(); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    // Zero outer margins let the band reach the dialog's edges; the inner layout adds the 12-pixel
    // side margins for the rest.
    layout->setContentsMargins(0, 0, 0, 10);
    layout->addWidget(new AboutBand(this));
    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 6, 12, 0);
    body->addWidget(new QLabel(QStringLiteral("Halyard system information:"), this));
    body->addWidget(information_);
    body->addWidget(legal);
    body->addWidget(link);
    body->addWidget(buttons);
    layout->addLayout(body);
    resize(420, 300);
}

QString AboutDialog::informationText() const { return information_->toPlainText(); }

const QUrl& AboutDialog::makerSite() {
    static const QUrl site(QStringLiteral("https://www.corvane.com/halyard/"));
    return site;
}

void AboutDialog::openMakerSite() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The hook's return value is not used here; the wait cursor is restored after either route.
    if (CurrentOpenUrlHook()) {
        CurrentOpenUrlHook()(makerSite());
    } else {
        QDesktopServices::openUrl(makerSite());
    }
    QApplication::restoreOverrideCursor();
}

void AboutDialog::setOpenUrlHook(OpenUrlHook hook) { CurrentOpenUrlHook() = std::move(hook); }

}  // namespace halyard
