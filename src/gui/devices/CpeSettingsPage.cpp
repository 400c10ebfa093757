#include "gui/devices/CpeSettingsPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "gui/devices/DevicePageFrame.h"

#include <algorithm>

namespace halyard {

CpeSettingsPage::CpeSettingsPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CpeSettingsPage"));
    QGridLayout* grid = BuildDevicePageFrame(
        this, QStringLiteral("CPE Connection"),
        QStringLiteral("Remote connection properties that will be used for connecting to remote "
                       "CPE."));
    const auto addRow = [&](int row, QWidget* label, QLineEdit*& box) {
        box = new QLineEdit(this);
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row, 1);
        fields_ << label;
    };
    const auto label = [this](const QString& text) { return new QLabel(text, this); };

    addRow(0, label(QStringLiteral("CPE Port:")), port_);
    internet_ = new QRadioButton(QStringLiteral("CPE Internet Address"), this);
    grid->addWidget(internet_, 1, 0);
    // Said on the page: choosing it makes every run ask a third party.
    publicAddressNote_ = new QLabel(this);
    publicAddressNote_->setObjectName(QStringLiteral("publicAddressNote"));
    publicAddressNote_->setWordWrap(true);
    grid->addWidget(publicAddressNote_, 1, 1);
    setPublicAddressService(QStringLiteral("the what-is-my-address service"));
    fields_ << internet_;
    static_ = new QRadioButton(QStringLiteral("CPE Static Address:"), this);
    addRow(2, static_, address_);
    proxyCheck_ = new QCheckBox(QStringLiteral("CPE Proxy Address:"), this);
    addRow(3, proxyCheck_, proxy_);
    addRow(4, label(QStringLiteral("CPE Path (start with /):")), path_);
    addRow(5, label(QStringLiteral("CPE Username:")), username_);
    addRow(6, label(QStringLiteral("CPE Password:")), password_);
    // Created last, so it comes last in the tab order too.
    valuesByName_ = new QCheckBox(QStringLiteral("Read values by full names"), this);
    valuesByName_->setToolTip(
        QStringLiteral("For devices that cannot read a branch by a partial path: values are "
                       "read by their full names."));
    grid->addWidget(valuesByName_, 7, 0, 1, 2);
    QLabel* dataModelLabel = label(QStringLiteral("Data model:"));
    dataModel_ = new QComboBox(this);
    // The item index is the DataModelRoot value.
    // Short texts: the page keeps its width.
    dataModel_->addItem(QStringLiteral("Auto"));
    dataModel_->addItem(QStringLiteral("TR-098"));
    dataModel_->addItem(QStringLiteral("TR-181"));
    dataModel_->setToolTip(
        QStringLiteral("The data model the statistics views, the ping and the default "
                       "categories read: Auto follows the root the device's Inform shows, "
                       "TR-098 reads InternetGatewayDevice., TR-181 reads Device."));
    grid->addWidget(dataModelLabel, 8, 0);
    grid->addWidget(dataModel_, 8, 1);
    fields_ << port_ << path_ << username_ << password_ << valuesByName_ << dataModelLabel
            << dataModel_;
    port_->setObjectName(QStringLiteral("cpePortEdit"));
    internet_->setObjectName(QStringLiteral("internetAddressRadio"));
    static_->setObjectName(QStringLiteral("staticAddressRadio"));
    address_->setObjectName(QStringLiteral("cpeAddressEdit"));
    proxyCheck_->setObjectName(QStringLiteral("proxyCheck"));
    proxy_->setObjectName(QStringLiteral("proxyEdit"));
    path_->setObjectName(QStringLiteral("cpePathEdit"));
    username_->setObjectName(QStringLiteral("cpeUsernameEdit"));
    password_->setObjectName(QStringLiteral("cpePasswordEdit"));
    valuesByName_->setObjectName(QStringLiteral("valuesByNameCheck"));
    dataModel_->setObjectName(QStringLiteral("dataModelCombo"));
    MakeDigitsOnly(port_);
    password_->setEchoMode(QLineEdit::Password);

    connect(internet_, &QRadioButton::clicked, this, &CpeSettingsPage::internetAddressClicked);
    connect(static_, &QRadioButton::clicked, this, &CpeSettingsPage::staticAddressClicked);
    connect(proxyCheck_, &QCheckBox::clicked, this, &CpeSettingsPage::proxyClicked);
    clearFields();
    setFieldsEnabled(false);
}

void CpeSettingsPage::setFieldsEnabled(bool enabled) {
    for (QWidget* field : fields_) field->setEnabled(enabled);
    if (!enabled) {
        address_->setEnabled(false);
        proxy_->setEnabled(false);
    }
}

void CpeSettingsPage::clearFields() {
    for (QLineEdit* box : {port_, address_, proxy_, path_, username_, password_}) box->clear();
    internet_->setChecked(true);
    proxyCheck_->setChecked(false);
    valuesByName_->setChecked(false);
    setDataModel(DataModelRoot::Unknown);
    address_->setEnabled(false);
    proxy_->setEnabled(false);
}

DataModelRoot CpeSettingsPage::dataModel() const {
    return static_cast<DataModelRoot>(std::max(0, dataModel_->currentIndex()));
}

void CpeSettingsPage::setDataModel(DataModelRoot root) {
    dataModel_->setCurrentIndex(static_cast<int>(root));
}

void CpeSettingsPage::showAddressAndProxy(const QString& address, const QString& proxy) {
    address_->setText(address);
    proxy_->setText(proxy);
    if (!proxy.isEmpty()) {
        proxy_->setEnabled(true);
        proxyCheck_->setChecked(true);
    }
    if (!address.isEmpty()) {
        address_->setEnabled(true);
        static_->setChecked(true);
    }
}

void CpeSettingsPage::setPublicAddressService(const QString& url) {
    publicAddressNote_->setText(tr("empty: this computer's public address, asked of %1").arg(url));
}

void CpeSettingsPage::internetAddressClicked() {
    address_->setEnabled(false);
    address_->clear();
}

void CpeSettingsPage::staticAddressClicked() {
    address_->setEnabled(true);
    address_->setFocus();
}

void CpeSettingsPage::proxyClicked() {
    if (proxyCheck_->isChecked()) {
        proxy_->setEnabled(true);
        proxy_->setFocus();
    } else {
        proxy_->setEnabled(false);
        proxy_->clear();
    }
}

}  // namespace halyard
