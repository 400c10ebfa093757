/*
 * Builds the CPE page's fields in the shared frame's grid and ties the enabled state of the
 * address and proxy boxes to their radio buttons and check box. fields_ collects the widgets that
 * setFieldsEnabled switches together. The address and proxy boxes stay out of fields_ and are
 * enabled only by their buttons or by showAddressAndProxy. Two combo boxes map their item index
 * straight to an enum, so their item order is part of what is stored. The constructor ends by
 * clearing the fields and disabling them.
 */
#include "gui/devices/CpeSettingsPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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
    // Puts a label widget and a new edit in one row and records the label in fields_; the label
    // may be a radio button or a check box. The edit itself is added to fields_ later, except for
    // the address and proxy boxes, which never are.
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
    // Gives the note a generic text until the owner names the real service through
    // setPublicAddressService.
    setPublicAddressService(QStringLiteral("the what-is-my-address service"));
    // The Internet radio has no edit of its own, so it is added to fields_ by hand.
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
    QLabel* acsAuthenticationLabel = label(QStringLiteral("ACS authentication:"));
    acsAuthentication_ = new QComboBox(this);
    // The item index is the AcsAuthScheme value's place: Digest first, the default.
    acsAuthentication_->addItem(QStringLiteral("Digest"));
    acsAuthentication_->addItem(QStringLiteral("Basic"));
    acsAuthentication_->setToolTip(
        QStringLiteral("How Halyard asks the device for the ACS user name and password: "
                       "Digest sends no password over the network; Basic is for devices that "
                       "cannot answer Digest."));
    grid->addWidget(acsAuthenticationLabel, 9, 0);
    grid->addWidget(acsAuthentication_, 9, 1);
    QLabel* identityLabel = label(tr("Device &identity:"));
    identity_ = new QLineEdit(this);
    identity_->setPlaceholderText(tr("Not pinned yet"));
    identity_->setToolTip(
        tr("The one device this profile acts on, as its Inform names it: "
           "OUI-ProductClass-SerialNumber. Any other device that informs is answered and "
           "left alone."));
    identityLabel->setBuddy(identity_);
    forget_ = new QPushButton(tr("&Forget"), this);
    // Not auto-default, so it never becomes the button Enter presses, even when it has focus.
    forget_->setAutoDefault(false);
    forget_->setToolTip(tr("Empties the identity: the next run pins the device that answers."));
    connect(forget_, &QPushButton::clicked, this, [this] {
        identity_->clear();
        identity_->setFocus();
    });
    // The box takes the width the other fields give the column: the button
    // beside it does not widen the page.
    identity_->setSizePolicy(QSizePolicy::Ignored, identity_->sizePolicy().verticalPolicy());
    auto* identityRow = new QHBoxLayout;
    identityRow->addWidget(identity_, 1);
    identityRow->addWidget(forget_);
    grid->addWidget(identityLabel, 10, 0);
    grid->addLayout(identityRow, 10, 1);
    // The labels of the combo boxes and of the identity row join the plain edits here, so
    // setFieldsEnabled greys each row as a whole.
    fields_ << port_ << path_ << username_ << password_ << valuesByName_ << dataModelLabel
            << dataModel_ << acsAuthenticationLabel << acsAuthentication_ << identityLabel
            << identity_ << forget_;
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
    identity_->setObjectName(QStringLiteral("deviceIdentityEdit"));
    forget_->setObjectName(QStringLiteral("forgetIdentityButton"));
    acsAuthentication_->setObjectName(QStringLiteral("acsAuthenticationCombo"));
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
    // When enabling, the address and proxy boxes keep the state their buttons gave them. When
    // disabling, they are forced off too, since they are not in fields_.
    if (!enabled) {
        address_->setEnabled(false);
        proxy_->setEnabled(false);
    }
}

void CpeSettingsPage::clearFields() {
    // The identity box is emptied too, so a cleared page shows no pinned device.
    for (QLineEdit* box : {port_, address_, proxy_, path_, username_, password_, identity_}) {
        box->clear();
    }
    internet_->setChecked(true);
    proxyCheck_->setChecked(false);
    valuesByName_->setChecked(false);
    setDataModel(DataModelRoot::Unknown);
    // A new device asks for Digest.
    setAcsAuthentication(AcsAuthScheme::Digest);
    address_->setEnabled(false);
    proxy_->setEnabled(false);
}

DataModelRoot CpeSettingsPage::dataModel() const {
    // currentIndex is -1 when no item is selected; std::max turns that into 0, the first item,
    // instead of casting -1 into the enum.
    return static_cast<DataModelRoot>(std::max(0, dataModel_->currentIndex()));
}

void CpeSettingsPage::setDataModel(DataModelRoot root) {
    // Uses the enum's integer value as the item index, so the items must stay in the enum's order.
    dataModel_->setCurrentIndex(static_cast<int>(root));
}

AcsAuthScheme CpeSettingsPage::acsAuthentication() const {
    // Any index other than 1, including -1 for no selection, reads as Digest.
    return acsAuthentication_->currentIndex() == 1 ? AcsAuthScheme::Basic : AcsAuthScheme::Digest;
}

void CpeSettingsPage::setAcsAuthentication(AcsAuthScheme scheme) {
    // Digest is item 0 and Basic is item 1, matching the constructor's addItem order.
    acsAuthentication_->setCurrentIndex(scheme == AcsAuthScheme::Basic ? 1 : 0);
}

void CpeSettingsPage::showAddressAndProxy(const QString& address, const QString& proxy) {
    address_->setText(address);
    proxy_->setText(proxy);
    // Only a non-empty value turns its button on. An empty value leaves the button and box state
    // as they were, so resetting them is left to clearFields.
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
    // For "service X", the note reads "empty: this computer's public address, asked of service X".
    publicAddressNote_->setText(tr("empty: this computer's public address, asked of %1").arg(url));
}

void CpeSettingsPage::internetAddressClicked() {
    // Clears the static address as well as disabling it, so switching back to Internet drops any
    // typed address.
    address_->setEnabled(false);
    address_->clear();
}

void CpeSettingsPage::staticAddressClicked() {
    // Keeps whatever address the box still holds and moves the cursor there for typing.
    address_->setEnabled(true);
    address_->setFocus();
}

void CpeSettingsPage::proxyClicked() {
    if (proxyCheck_->isChecked()) {
        proxy_->setEnabled(true);
        proxy_->setFocus();
    } else {
        // Unchecking empties the proxy box, so text is never kept under an unchecked proxy.
        proxy_->setEnabled(false);
        proxy_->clear();
    }
}

}  // namespace halyard
