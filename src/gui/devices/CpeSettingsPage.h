#pragma once

#include <QWidget>

#include "cwmp/DataModelRoot.h"
#include "session/AcsAuthentication.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace halyard {

// The "CPE" page: how this computer reaches the device with the connection
// request, and how it reads values. The radio buttons and the proxy check box
// are not stored: they follow whether the address and proxy boxes hold text.
class CpeSettingsPage : public QWidget {
    Q_OBJECT
  public:
    explicit CpeSettingsPage(QWidget* parent = nullptr);

    QLineEdit* portBox() const { return port_; }
    QLineEdit* addressBox() const { return address_; }
    QLineEdit* proxyBox() const { return proxy_; }
    QLineEdit* pathBox() const { return path_; }
    QLineEdit* usernameBox() const { return username_; }
    QLineEdit* passwordBox() const { return password_; }
    // Stored as ValuesByName: "1" when checked.
    QCheckBox* valuesByNameCheck() const { return valuesByName_; }
    // Stored as DataModel: Auto (Unknown), TR-098 or TR-181.
    QComboBox* dataModelBox() const { return dataModel_; }
    DataModelRoot dataModel() const;
    // Stored as DeviceIdentity: the one device this profile acts on; empty
    // until a run pins the device that answers.
    QLineEdit* identityBox() const { return identity_; }
    QPushButton* forgetButton() const { return forget_; }
    void setDataModel(DataModelRoot root);
    // Stored as ACSAuthentication: how the ACS asks the device for its credentials.
    QComboBox* acsAuthenticationBox() const { return acsAuthentication_; }
    AcsAuthScheme acsAuthentication() const;
    void setAcsAuthentication(AcsAuthScheme scheme);

    // Everything but the address and proxy boxes, which follow their buttons.
    void setFieldsEnabled(bool enabled);
    // Empties every box and selects Internet address, no proxy, both boxes disabled.
    void clearFields();
    // Shows an address and a proxy with their buttons set to match.
    void showAddressAndProxy(const QString& address, const QString& proxy);
    // Names the outside service an empty address asks for this computer's
    // public address, beside "CPE Internet Address".
    void setPublicAddressService(const QString& url);
    QLabel* publicAddressNote() const { return publicAddressNote_; }

  private:
    void internetAddressClicked();
    void staticAddressClicked();
    void proxyClicked();

    QList<QWidget*> fields_;
    QLineEdit* port_ = nullptr;
    QRadioButton* internet_ = nullptr;
    QLabel* publicAddressNote_ = nullptr;
    QRadioButton* static_ = nullptr;
    QLineEdit* address_ = nullptr;
    QCheckBox* proxyCheck_ = nullptr;
    QLineEdit* proxy_ = nullptr;
    QLineEdit* path_ = nullptr;
    QLineEdit* username_ = nullptr;
    QLineEdit* password_ = nullptr;
    QCheckBox* valuesByName_ = nullptr;
    QComboBox* dataModel_ = nullptr;
    QLineEdit* identity_ = nullptr;
    QPushButton* forget_ = nullptr;
    QComboBox* acsAuthentication_ = nullptr;
};

}  // namespace halyard
