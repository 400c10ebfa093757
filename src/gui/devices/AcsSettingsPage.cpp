/*
 * Builds the ACS page's labelled fields in the shared frame's grid and keeps a read-only URL box
 * in step with the port, path and HTTPS choice. The URL is rebuilt from the stored local address
 * whenever one of those changes. For HTTPS it gets a second line with the certificate fingerprint,
 * or a note that none exists yet. The page starts with every field disabled until setFieldsEnabled
 * turns them on.
 */
#include "gui/devices/AcsSettingsPage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "gui/devices/DevicePageFrame.h"

namespace halyard {

AcsSettingsPage::AcsSettingsPage(std::string localAddress, std::string certificateFingerprint,
                                 QWidget* parent)
    : QWidget(parent),
      localAddress_(std::move(localAddress)),
      certificateFingerprint_(std::move(certificateFingerprint)) {
    setObjectName(QStringLiteral("AcsSettingsPage"));
    QGridLayout* grid = BuildDevicePageFrame(
        this, QStringLiteral("ACS Connection"),
        QStringLiteral("Local connection properties that will be used for listening to remote "
                       "CPE. "));
    // Creates a label and its edit in one grid row and makes the label the edit's buddy. It
    // records the label in labels_ so that setFieldsEnabled switches it together with the boxes.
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
    // Six digits cap the limit at 999999 seconds, and the empty box means no limit.
    timeLimit_->setMaxLength(6);
    timeLimit_->setPlaceholderText(QStringLiteral("none: wait until Stop"));
    timeLimit_->setObjectName(QStringLiteral("sessionTimeLimitEdit"));
    password_->setEchoMode(QLineEdit::Password);
    port_->setObjectName(QStringLiteral("acsPortEdit"));
    path_->setObjectName(QStringLiteral("acsPathEdit"));
    username_->setObjectName(QStringLiteral("acsUsernameEdit"));
    password_->setObjectName(QStringLiteral("acsPasswordEdit"));

    https_ = new QCheckBox(tr("Use HTTPS (the device's ACS URL starts with https://)"), this);
    https_->setObjectName(QStringLiteral("acsHttpsCheck"));
    https_->setToolTip(
        tr("Halyard serves TLS on the ACS port with a certificate of its own, "
           "made on first use (halyard-cli acs-certificate shows, renews or "
           "exports it). The connection request stays HTTP."));
    grid->addWidget(https_, 5, 0, 1, 2);

    auto* urlLabel =
        new QLabel(QStringLiteral("ACS URL (copy and paste the link to your CPE settings):"), this);
    labels_ << urlLabel;
    grid->addWidget(urlLabel, 6, 0, 1, 2);
    url_ = new QPlainTextEdit(this);
    url_->setObjectName(QStringLiteral("acsUrlEdit"));
    url_->setReadOnly(true);
    url_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tall enough for five text lines plus a fixed 12 pixels, which leaves room for the URL and
    // the fingerprint line when they wrap.
    url_->setFixedHeight(url_->fontMetrics().lineSpacing() * 5 + 12);
    grid->addWidget(url_, 7, 0, 1, 2);

    connect(port_, &QLineEdit::textChanged, this, &AcsSettingsPage::refreshAcsUrl);
    connect(path_, &QLineEdit::textChanged, this, &AcsSettingsPage::refreshAcsUrl);
    connect(https_, &QCheckBox::toggled, this, &AcsSettingsPage::refreshAcsUrl);
    port_->setText(QStringLiteral("8080"));
    // setFieldsEnabled(false) also disables the URL box, so it is re-enabled here and the operator
    // can still select and copy the URL.
    setFieldsEnabled(false);
    url_->setEnabled(true);
}

void AcsSettingsPage::setFieldsEnabled(bool enabled) {
    for (QLabel* label : labels_) label->setEnabled(enabled);
    for (QWidget* box : {static_cast<QWidget*>(port_), static_cast<QWidget*>(path_),
                         static_cast<QWidget*>(username_), static_cast<QWidget*>(password_),
                         static_cast<QWidget*>(timeLimit_), static_cast<QWidget*>(https_)}) {
        box->setEnabled(enabled);
    }
    url_->setEnabled(enabled);
}

void AcsSettingsPage::refreshAcsUrl() {
    const QString port = port_->text();
    // With no port there is no usable URL, so the box is emptied instead of showing an address
    // without a port.
    if (port.isEmpty()) {
        url_->clear();
        return;
    }
    const bool https = https_->isChecked();
    QString text = (https ? QStringLiteral("https://") : QStringLiteral("http://")) +
                   QString::fromStdString(localAddress_) + QLatin1Char(':') + port + path_->text();
    // The device is to trust this certificate: its fingerprint is how the
    // operator checks it is the one.
    if (https) {
        text += QLatin1Char('\n') +
                (certificateFingerprint_.empty()
                     ? tr("The certificate is made when the first HTTPS run starts.")
                     : tr("Certificate SHA-256: %1")
                           .arg(QString::fromStdString(certificateFingerprint_)));
    }
    url_->setPlainText(text);
}

}  // namespace halyard
