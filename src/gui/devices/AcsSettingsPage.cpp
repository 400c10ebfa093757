#include "gui/devices/AcsSettingsPage.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "gui/devices/DevicePageFrame.h"

namespace halyard {

AcsSettingsPage::AcsSettingsPage(std::string localAddress, QWidget* parent)
    : QWidget(parent), localAddress_(std::move(localAddress)) {
    setObjectName(QStringLiteral("AcsSettingsPage"));
    QGridLayout* grid = BuildDevicePageFrame(
        this, QStringLiteral("ACS Connection"),
        QStringLiteral("Local connection properties that will be used for listening to remote "
                       "CPE. "));
    const auto addRow = [&](int row, const QString& text, QLineEdit*& box) {
        auto* label = new QLabel(text, this);
        box = new QLineEdit(this);
        label->setBuddy(box);
        labels_ << label;
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row, 1);
    };
    addRow(0, QStringLiteral("ACS Port:"), port_);
    addRow(1, QStringLiteral("ACS Path (start with /):"), path_);
    addRow(2, QStringLiteral("ACS Username:"), username_);
    addRow(3, QStringLiteral("ACS Password:"), password_);
    addRow(4, QStringLiteral("Session time limit (seconds):"), timeLimit_);
    MakeDigitsOnly(port_);
    MakeDigitsOnly(timeLimit_);
    timeLimit_->setMaxLength(6);
    timeLimit_->setPlaceholderText(QStringLiteral("none: wait until Stop"));
    timeLimit_->setObjectName(QStringLiteral("sessionTimeLimitEdit"));
    password_->setEchoMode(QLineEdit::Password);
    port_->setObjectName(QStringLiteral("acsPortEdit"));
    path_->setObjectName(QStringLiteral("acsPathEdit"));
    username_->setObjectName(QStringLiteral("acsUsernameEdit"));
    password_->setObjectName(QStringLiteral("acsPasswordEdit"));

    auto* urlLabel =
        new QLabel(QStringLiteral("ACS URL (copy and paste the link to your CPE settings):"), this);
    labels_ << urlLabel;
    grid->addWidget(urlLabel, 5, 0, 1, 2);
    url_ = new QPlainTextEdit(this);
    url_->setObjectName(QStringLiteral("acsUrlEdit"));
    url_->setReadOnly(true);
    url_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    url_->setFixedHeight(url_->fontMetrics().lineSpacing() * 3 + 12);
    grid->addWidget(url_, 6, 0, 1, 2);

    connect(port_, &QLineEdit::textChanged, this, &AcsSettingsPage::refreshAcsUrl);
    connect(path_, &QLineEdit::textChanged, this, &AcsSettingsPage::refreshAcsUrl);
    port_->setText(QStringLiteral("8080"));
    setFieldsEnabled(false);
    url_->setEnabled(true);
}

void AcsSettingsPage::setFieldsEnabled(bool enabled) {
    for (QLabel* label : labels_) label->setEnabled(enabled);
    for (QWidget* box : {static_cast<QWidget*>(port_), static_cast<QWidget*>(path_),
                         static_cast<QWidget*>(username_), static_cast<QWidget*>(password_),
                         static_cast<QWidget*>(timeLimit_)}) {
        box->setEnabled(enabled);
    }
    url_->setEnabled(enabled);
}

void AcsSettingsPage::refreshAcsUrl() {
    const QString port = port_->text();
    if (port.isEmpty()) {
        url_->clear();
        return;
    }
    url_->setPlainText(QStringLiteral("http://") + QString::fromStdString(localAddress_) +
                       QLatin1Char(':') + port + path_->text());
}

}  // namespace halyard
