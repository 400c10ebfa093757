#pragma once

#include <QWidget>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace halyard {

// The "ACS" page: how this computer listens for the device, and the ACS URL
// the operator copies into the device's own settings.
class AcsSettingsPage : public QWidget {
    Q_OBJECT
  public:
    // `certificateFingerprint`: the SHA-256 fingerprint of the certificate
    // HTTPS devices are served with, empty before one is made.
    explicit AcsSettingsPage(std::string localAddress, std::string certificateFingerprint = {},
                             QWidget* parent = nullptr);

    QLineEdit* portBox() const { return port_; }
    QLineEdit* pathBox() const { return path_; }
    QLineEdit* usernameBox() const { return username_; }
    QLineEdit* passwordBox() const { return password_; }
    // Stored as SessionTimeLimit: seconds, empty for none.
    QLineEdit* timeLimitBox() const { return timeLimit_; }
    // Stored as ACSScheme: the device reaches this computer over HTTPS.
    QCheckBox* httpsCheck() const { return https_; }

    // The labels and boxes the devices dialog enables for a device.
    void setFieldsEnabled(bool enabled);

  private:
    void refreshAcsUrl();

    std::string localAddress_;
    std::string certificateFingerprint_;
    QList<QLabel*> labels_;
    QLineEdit* port_ = nullptr;
    QLineEdit* path_ = nullptr;
    QLineEdit* username_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLineEdit* timeLimit_ = nullptr;
    QCheckBox* https_ = nullptr;
    QPlainTextEdit* url_ = nullptr;
};

}  // namespace halyard
