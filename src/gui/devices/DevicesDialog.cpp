/*
 * Runs the devices dialog. The stored profiles are read once into a working map keyed by name, the
 * tree lists those names under a root item, and two pages show the selected device's settings.
 * Each change of selection first commits the pages into the map entry of the item being left; if
 * the pages fail the checks, that device becomes pending, the selection is put back on it and the
 * operator is sent to the box at fault. New, duplicated and added devices are named by an in-place
 * label edit, and closing that edit decides whether the item is kept, renamed or dropped. OK
 * writes the whole map to the store in one call.
 */
#include "gui/devices/DevicesDialog.h"

#include <QAbstractItemDelegate>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "cwmp/DataModelRoot.h"
#include "gui/common/MessageBoxes.h"
#include "gui/devices/AcsSettingsPage.h"
#include "gui/devices/CpeSettingsPage.h"
#include "gui/devices/HeardDevicesDialog.h"
#include "session/AcsAuthentication.h"
#include "session/AcsCertificateFiles.h"
#include "session/PublicAddressLookup.h"
#include "store/DeviceIdentity.h"
#include "store/DeviceNames.h"
#include "store/DeviceProfileStore.h"
#include "store/DeviceSettingsCheck.h"
#include "store/SettingsRegistry.h"

namespace halyard {

namespace {

// The first name offered for a new device; startNewDevice adds a number when a device already has
// this name.
const QString kNewDevice = QStringLiteral("New device");
const QString kDefaultAcsPort = QStringLiteral("8080");
// readPages writes this for a checked box and an empty string for an unchecked one, and
// showProfile checks the box only on an exact match.
constexpr const char* kValuesByName = "1";  // the stored "yes"; "no" is empty

std::string Text(const QLineEdit* box) { return box->text().toStdString(); }
QString Qt8(const std::string& text) { return QString::fromStdString(text); }

// Keeps the tree's own signals from counting as the operator's selection.
class QuietScope {
  public:
    // Keeps the earlier value so that nested scopes restore it: the inner scope puts back true and
    // only the outermost puts back false.
    explicit QuietScope(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~QuietScope() { flag_ = was_; }
    QuietScope(const QuietScope&) = delete;
    QuietScope& operator=(const QuietScope&) = delete;

  private:
    bool& flag_;
    bool was_;
};

}  // namespace

// The pages must exist before the address service is set on them and before loadDevices fills the
// tree, because selecting the root clears those pages.
DevicesDialog::DevicesDialog(DeviceProfileStore& store, std::string localAddress, QWidget* parent)
    : QDialog(parent), store_(store), localAddress_(std::move(localAddress)) {
    setObjectName(QStringLiteral("DevicesDialog"));
    setWindowTitle(QStringLiteral("Halyard Devices"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));
    buildControls();
    cpe_->setPublicAddressService(
        QString::fromStdString(PublicAddressUrlOrDefault(store_.registry())));
    loadDevices();
}

// Qt destroys the child widgets only after this destructor has run, so signals the tree sends
// while it is torn down would reach selectionChanged on a half-destroyed dialog. Disconnecting
// them here stops that.
DevicesDialog::~DevicesDialog() {
    // The tree outlives this part of the object; its last signals find no one.
    tree_->itemDelegate()->disconnect(this);
    tree_->disconnect(this);
}

void DevicesDialog::buildControls() {
    auto* selectLabel = new QLabel(QStringLiteral("Select Device:"), this);
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("devicesTree"));
    tree_->setHeaderHidden(true);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Labels change only through New Device, Rename and Duplicate, which check the name.
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setIconSize(QSize(16, 16));
    // Every change of the current item passes through selectionChanged, which commits the page
    // being left before anything new is shown.
    connect(tree_, &QTreeWidget::currentItemChanged, this, &DevicesDialog::selectionChanged);
    // A click turned back (a pending device without its port) has its item
    // selected by the view once the click is done; the highlight must stay
    // on the device the pages show, which Delete and the pages act on.
    connect(tree_, &QTreeWidget::itemSelectionChanged, this, [this] {
        // The check is deferred to the next turn of the event loop so that it runs after the
        // view's own handling of the click, when the current item may be left unselected.
        QTimer::singleShot(0, this, [this] {
            QTreeWidgetItem* current = tree_->currentItem();
            if (current && !current->isSelected()) {
                tree_->setCurrentItem(current, 0, QItemSelectionModel::ClearAndSelect);
            }
        });
    });
    // Edit triggers are off, so a double click only folds and unfolds the root. On a device item
    // it does nothing.
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item == root_) root_->setExpanded(!root_->isExpanded());
    });
    // Escape ends the editor with RevertModelCache, which is passed on as a cancel. Any other hint
    // keeps the text that was typed.
    connect(tree_->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                labelEditClosed(hint == QAbstractItemDelegate::RevertModelCache);
            });

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("tabs"));
    cpe_ = new CpeSettingsPage(tabs_);
    acs_ = new AcsSettingsPage(localAddress_, AcsCertificateFiles().fingerprint(), tabs_);
    tabs_->addTab(cpe_, QStringLiteral("CPE"));
    tabs_->addTab(acs_, QStringLiteral("ACS"));

    newButton_ = new QPushButton(QStringLiteral("New Device"), this);
    renameButton_ = new QPushButton(QStringLiteral("Rename"), this);
    deleteButton_ = new QPushButton(QStringLiteral("Delete"), this);
    duplicateButton_ = new QPushButton(QStringLiteral("Duplicate"), this);
    heardButton_ = new QPushButton(tr("Devices &Heard..."), this);
    heardButton_->setObjectName(QStringLiteral("heardButton"));
    heardButton_->setToolTip(
        tr("The devices that informed on the ACS port; listen for them, or add one as a new "
           "device."));
    heardButton_->setAutoDefault(false);
    heardButton_->hide();
    connect(heardButton_, &QPushButton::clicked, this, &DevicesDialog::openHeardDevices);
    auto* dialogButtons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    okButton_ = dialogButtons->button(QDialogButtonBox::Ok);
    cancelButton_ = dialogButtons->button(QDialogButtonBox::Cancel);
    newButton_->setObjectName(QStringLiteral("newButton"));
    renameButton_->setObjectName(QStringLiteral("renameButton"));
    deleteButton_->setObjectName(QStringLiteral("deleteButton"));
    duplicateButton_->setObjectName(QStringLiteral("duplicateButton"));
    okButton_->setObjectName(QStringLiteral("okButton"));
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    // Auto-default is turned off for these buttons so that Enter in a settings box reaches OK, the
    // only default button, and not a device button.
    for (QPushButton* button : {newButton_, renameButton_, deleteButton_, duplicateButton_}) {
        button->setAutoDefault(false);
    }
    okButton_->setDefault(true);
    connect(newButton_, &QPushButton::clicked, this, &DevicesDialog::newDevice);
    connect(renameButton_, &QPushButton::clicked, this, &DevicesDialog::renameDevice);
    connect(deleteButton_, &QPushButton::clicked, this, &DevicesDialog::deleteDevice);
    connect(duplicateButton_, &QPushButton::clicked, this, &DevicesDialog::duplicateDevice);
    connect(dialogButtons, &QDialogButtonBox::accepted, this, &DevicesDialog::accept);
    connect(dialogButtons, &QDialogButtonBox::rejected, this, &DevicesDialog::reject);

    auto* left = new QVBoxLayout;
    left->addWidget(selectLabel);
    left->addWidget(tree_, 1);
    auto* deviceButtons = new QGridLayout;
    deviceButtons->addWidget(newButton_, 0, 0);
    deviceButtons->addWidget(renameButton_, 0, 1);
    deviceButtons->addWidget(deleteButton_, 1, 0);
    deviceButtons->addWidget(duplicateButton_, 1, 1);
    deviceButtons->addWidget(heardButton_, 2, 0, 1, 2);
    left->addLayout(deviceButtons);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 3);
    top->addWidget(tabs_, 5);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top, 1);
    outer->addWidget(line);
    outer->addWidget(dialogButtons);
    resize(700, 480);
}

// The root is made under QuietScope so that it becoming the tree's first current item does not run
// a commit before any device is loaded.
void DevicesDialog::loadDevices() {
    {
        QuietScope quiet(quiet_);
        root_ = new QTreeWidgetItem(tree_, QStringList{QStringLiteral("My Devices")});
        root_->setIcon(0, QIcon(QStringLiteral(":/icons/devices.svg")));
    }
    // Each profile is read once here; from then on the map, not the store, is what the pages show
    // and what they edit.
    for (const std::string& name : store_.listDeviceNames()) {
        profiles_[name] = store_.readDeviceProfile(name);
        addDeviceItem(Qt8(name));
    }
    root_->setExpanded(true);
    // The previous item is null here, so nothing is committed. The root is shown, which leaves the
    // pages empty and the device buttons disabled.
    select(root_);
}

// The match is exact and case-sensitive, as in deviceItem. An unknown or empty name falls back to
// the root.
void DevicesDialog::preselect(const QString& name) {
    QTreeWidgetItem* item = deviceItem(name);
    select(item ? item : root_);
}

// Focus is set after the base class has shown the dialog, so the tree is the first widget to take
// the keyboard.
void DevicesDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    tree_->setFocus();
}

// Adding an item under QuietScope keeps the tree from counting it as the operator's selection.
QTreeWidgetItem* DevicesDialog::addDeviceItem(const QString& name) {
    QuietScope quiet(quiet_);
    auto* item = new QTreeWidgetItem(root_, QStringList{name});
    item->setIcon(0, QIcon(QStringLiteral(":/icons/leaf.svg")));
    // editItem only opens an editor on items that carry this flag, even though no edit trigger is
    // enabled.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    return item;
}

// This is a linear scan of the root's children; it returns the first item whose label equals the
// name exactly.
QTreeWidgetItem* DevicesDialog::deviceItem(const QString& name) const {
    for (int i = 0; i < root_->childCount(); ++i) {
        if (root_->child(i)->text(0) == name) return root_->child(i);
    }
    return nullptr;
}

// Selecting an item runs the selection change at once, also from inside it.
void DevicesDialog::select(QTreeWidgetItem* item) {
    // Setting the same item again would emit no change, so no commit or redisplay would follow
    // anyway.
    if (tree_->currentItem() == item) return;
    tree_->setCurrentItem(item);
}

// While quiet_ is set the tree is only being rearranged by this dialog, so nothing is committed or
// redrawn.
void DevicesDialog::selectionChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous) {
    if (quiet_) return;
    // The item being left is the one whose pages are still shown, so it is the one commitPage
    // reads into.
    committedItem_ = previous;
    commitPage();
    // commitPage has already moved the selection back to the pending device, whose pages are still
    // on screen.
    if (pendingItem_) return;
    showDevice(current);
}

// New Device is left out, so it stays usable even with the root or nothing selected.
void DevicesDialog::setDeviceControlsEnabled(bool enabled) {
    for (QPushButton* button : {renameButton_, deleteButton_, duplicateButton_}) {
        button->setEnabled(enabled);
    }
    cpe_->setFieldsEnabled(enabled);
    acs_->setFieldsEnabled(enabled);
}

// A null item or the root clears the pages and disables them. A device item gets default values,
// which its stored profile, if there is one, then overwrites.
void DevicesDialog::showDevice(QTreeWidgetItem* item) {
    tabs_->setCurrentIndex(0);
    // Every box, the ACS path too: a new device starts from the defaults,
    // never from the device shown before it.
    for (QLineEdit* box : {acs_->portBox(), acs_->pathBox(), acs_->usernameBox(),
                           acs_->passwordBox(), acs_->timeLimitBox()}) {
        box->clear();
    }
    acs_->httpsCheck()->setChecked(false);
    cpe_->clearFields();
    const bool device = item && item != root_;
    setDeviceControlsEnabled(device);
    if (!device) return;
    // A device with no entry in the map yet, such as one just named, shows port 8080 and otherwise
    // empty boxes.
    acs_->portBox()->setText(kDefaultAcsPort);
    const auto found = profiles_.find(item->text(0).toStdString());
    if (found != profiles_.end()) showProfile(found->second);
}

void DevicesDialog::showProfile(const DeviceProfile& profile) {
    acs_->portBox()->setText(Qt8(profile.ACSPort));
    acs_->pathBox()->setText(Qt8(profile.ACSPath));
    acs_->usernameBox()->setText(Qt8(profile.ACSUsername));
    acs_->passwordBox()->setText(Qt8(profile.ACSPassword));
    acs_->timeLimitBox()->setText(Qt8(profile.SessionTimeLimit));
    acs_->httpsCheck()->setChecked(profile.ACSScheme == kAcsSchemeHttps);
    cpe_->portBox()->setText(Qt8(profile.CPEPort));
    cpe_->pathBox()->setText(Qt8(profile.CPEPath));
    cpe_->usernameBox()->setText(Qt8(profile.CPEUsername));
    cpe_->passwordBox()->setText(Qt8(profile.CPEPassword));
    // Only the exact stored "1" checks the box; an empty or any other stored text leaves it
    // unchecked.
    cpe_->valuesByNameCheck()->setChecked(profile.ValuesByName == kValuesByName);
    // Stored text that cannot be parsed is shown as Unknown for the data model and as Digest for
    // the authentication choice.
    cpe_->setDataModel(ParseDataModelSetting(profile.DataModel).value_or(DataModelRoot::Unknown));
    cpe_->setAcsAuthentication(
        ParseAcsAuthentication(profile.ACSAuthentication).value_or(AcsAuthScheme::Digest));
    cpe_->showAddressAndProxy(Qt8(profile.CPEAddress), Qt8(profile.CPEProxy));
    cpe_->identityBox()->setText(Qt8(profile.DeviceIdentity));
}

// The profile is taken by value and only the fields the pages show are overwritten, so fields such
// as the reported URL and DataModelRoot come through unchanged.
DeviceProfile DevicesDialog::readPages(DeviceProfile profile) const {
    profile.ACSPort = Text(acs_->portBox());
    profile.ACSPath = Text(acs_->pathBox());
    profile.ACSUsername = Text(acs_->usernameBox());
    profile.ACSPassword = Text(acs_->passwordBox());
    profile.SessionTimeLimit = Text(acs_->timeLimitBox());
    // Unchecked, a device stored before the setting keeps its empty text.
    if (acs_->httpsCheck()->isChecked()) {
        profile.ACSScheme = kAcsSchemeHttps;
    } else if (profile.ACSScheme == kAcsSchemeHttps) {
        profile.ACSScheme.clear();
    }
    profile.CPEPort = Text(cpe_->portBox());
    profile.CPEPath = Text(cpe_->pathBox());
    profile.CPEProxy = Text(cpe_->proxyBox());
    profile.CPEAddress = Text(cpe_->addressBox());
    profile.CPEUsername = Text(cpe_->usernameBox());
    profile.CPEPassword = Text(cpe_->passwordBox());
    profile.ValuesByName = std::string(cpe_->valuesByNameCheck()->isChecked() ? kValuesByName : "");
    profile.DeviceIdentity = Text(cpe_->identityBox());
    // Auto is stored as nothing; a stored text that means the choice stays as written.
    if (const DataModelRoot chosen = cpe_->dataModel();
        ParseDataModelSetting(profile.DataModel) != chosen) {
        // For example, if the stored text parses to the root that is still chosen, the stored text
        // is kept. If the operator picks Unknown, the field is written as "".
        profile.DataModel = chosen == DataModelRoot::Unknown ? "" : DataModelSettingText(chosen);
    }
    // Likewise: a device stored before the setting keeps reading as Basic until changed.
    if (const AcsAuthScheme chosen = cpe_->acsAuthentication();
        ParseAcsAuthentication(profile.ACSAuthentication) != chosen) {
        profile.ACSAuthentication = AcsAuthenticationText(chosen);
    }
    return profile;
}

// Why the pages' settings cannot be kept, and where to put them right: the
// CPE port as the dialog has always read it, then the rule halyard-cli keeps.
std::optional<DevicesDialog::PageProblem> DevicesDialog::pageProblem() const {
    if (!IsValidCpePort(Text(cpe_->portBox()))) {
        return PageProblem{QStringLiteral("Invalid CPE port number."), cpe_->portBox()};
    }
    // The check runs on a blank profile filled from the pages, so only what the operator can see
    // and correct is judged.
    const auto problem = FindDeviceSettingProblem(readPages(DeviceProfile{}));
    if (!problem) return std::nullopt;
    // This is the box the operator is sent to. Each setting the check can name maps to one box on
    // the ACS or CPE page.
    QLineEdit* box = nullptr;
    switch (problem->setting) {
        case DeviceSetting::AcsPath:
            box = acs_->pathBox();
            break;
        case DeviceSetting::AcsUsername:
            box = acs_->usernameBox();
            break;
        case DeviceSetting::AcsPassword:
            box = acs_->passwordBox();
            break;
        case DeviceSetting::CpePath:
            box = cpe_->pathBox();
            break;
        case DeviceSetting::CpeAddress:
            box = cpe_->addressBox();
            break;
        case DeviceSetting::CpeProxy:
            box = cpe_->proxyBox();
            break;
        case DeviceSetting::CpeUsername:
            box = cpe_->usernameBox();
            break;
        case DeviceSetting::CpePassword:
            box = cpe_->passwordBox();
            break;
    }
    return PageProblem{Qt8(problem->message), box};
}

void DevicesDialog::commitPage() {
    // While a duplicate or an added device is being named, the selection moves over pages that are
    // empty, and committing them would overwrite real settings.
    if (!committedItem_ || duplicateSource_ || addedProfile_) return;
    if (const auto problem = pageProblem()) {
        // The root has no settings of its own to keep, so when the root is being left the problem
        // is only reported if a device is already pending.
        if (committedItem_ == root_) {
            if (pendingItem_) refusePendingDevice(*problem);
            return;
        }
        // The first failing device stays pending until its pages pass the check, even across later
        // attempts to leave it.
        if (!pendingItem_) pendingItem_ = committedItem_;
        // Putting the selection back runs this once more, which tells the operator.
        if (tree_->currentItem() != pendingItem_) {
            select(pendingItem_);
            return;
        }
        refusePendingDevice(*problem);
        return;
    }
    // The root has no entry in the map, so valid pages shown with the root selected have nowhere
    // to go.
    if (committedItem_ == root_) return;
    // The entry is looked up by the item's current label, so a device that has just been renamed
    // commits under its new name; operator[] creates the entry for a device new to the map.
    DeviceProfile& profile = profiles_[committedItem_->text(0).toStdString()];
    profile = readPages(profile);
    // Sorting after every commit keeps the order right for new and renamed devices. The pending
    // mark is cleared only once the device's settings have been stored.
    sortDevices();
    pendingItem_ = nullptr;
}

void DevicesDialog::refusePendingDevice(const PageProblem& problem) {
    MessageBoxes::information(this, problem.message);
    // The tab is chosen by which page holds the box, so focus lands on a box that is actually
    // visible.
    QWidget* page = acs_->isAncestorOf(problem.box) ? static_cast<QWidget*>(acs_) : cpe_;
    tabs_->setCurrentIndex(tabs_->indexOf(page));
    problem.box->setFocus();
}

// Case-insensitive order, like the main window's device list.
void DevicesDialog::sortDevices() {
    QuietScope quiet(quiet_);
    QTreeWidgetItem* current = tree_->currentItem();
    // Taking the children out and adding them back reorders the items without re-creating them, so
    // item pointers held in the members stay valid.
    QList<QTreeWidgetItem*> children = root_->takeChildren();
    std::stable_sort(children.begin(), children.end(),
                     [](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
                         return a->text(0).compare(b->text(0), Qt::CaseInsensitive) < 0;
                     });
    // Example: "beta", "Alpha", "alpha" become "Alpha", "alpha", "beta". The stable sort keeps
    // names that differ only in case in the order they had.
    root_->addChildren(children);
    root_->setExpanded(true);
    // Taking the children out may move the current item, so the item saved before the sort is set
    // again, still under QuietScope.
    tree_->setCurrentItem(current);
}

// The shown device is committed first. If it cannot be kept, no new device is started and the
// operator is told what to correct.
void DevicesDialog::newDevice() {
    committedItem_ = tree_->currentItem();
    commitPage();
    if (pendingItem_) return;
    startNewDevice();
}

// Same gate as newDevice. The profile is held in addedProfile_ until the name edit closes, and
// endLabelEdit then stores it under that name.
void DevicesDialog::addDevice(const DeviceProfile& profile) {
    committedItem_ = tree_->currentItem();
    commitPage();
    if (pendingItem_) return;
    // Setting this before startNewDevice makes commitPage skip the moves of the selection that
    // follow, so empty pages never overwrite anything.
    addedProfile_ = profile;
    startNewDevice();
}

void DevicesDialog::setHeardDevicesHook(HeardDevicesHook hook) {
    heardDevicesHook_ = std::move(hook);
    heardButton_->setVisible(static_cast<bool>(heardDevicesHook_));
}

// The hook runs its dialog modally and returns the chosen heard device, which then goes through
// the same path as New Device.
void DevicesDialog::openHeardDevices() {
    if (!heardDevicesHook_) return;
    const std::optional<HeardDevice> chosen = heardDevicesHook_(this);
    if (chosen) addDevice(ProfileFromHeardDevice(*chosen));
}

// Example: with the devices "Alpha" and "New device", items is 3 and the loop turns the candidate
// into "New device 3". nameProblem still checks the final name when the edit closes.
void DevicesDialog::startNewDevice() {
    QString candidate = kNewDevice;
    const int items = root_->childCount() + 1;  // the whole tree, root included
    for (int i = 0; i < root_->childCount(); ++i) {
        if (root_->child(i)->text(0).compare(candidate, Qt::CaseInsensitive) == 0) {
            candidate = QStringLiteral("%1 %2").arg(candidate).arg(items);
        }
    }
    // Selecting nothing first commits the shown device and empties the pages, so the new item's
    // editor opens over blank, disabled pages.
    select(nullptr);
    QTreeWidgetItem* item = addDeviceItem(candidate);
    root_->setExpanded(true);
    startLabelEdit(item);
}

// Renaming does not commit the pages. The item stays current, and its settings are committed later
// under whatever label it has then.
void DevicesDialog::renameDevice() {
    QTreeWidgetItem* item = tree_->currentItem();
    if (!item || item == root_) return;
    renameItem_ = item;
    startLabelEdit(item);
}

// The source's pages are committed first, so the copy is made from the settings on screen and not
// from older stored ones.
void DevicesDialog::duplicateDevice() {
    committedItem_ = tree_->currentItem();
    commitPage();
    if (pendingItem_) return;
    QTreeWidgetItem* source = tree_->currentItem();
    if (!source || source == root_) return;
    const QString name = source->text(0);
    select(nullptr);
    // The copy has no map entry until endLabelEdit runs. duplicateSource_ marks it as a copy and
    // stops commits while its name is edited.
    QTreeWidgetItem* copy = addDeviceItem(QStringLiteral("Copy of ") + name);
    duplicateSource_ = source;
    startLabelEdit(copy);
}

void DevicesDialog::deleteDevice() {
    QTreeWidgetItem* item = tree_->currentItem();
    if (!item || item == root_) return;
    const auto answer = MessageBoxes::show(
        this, {QMessageBox::Question, QStringLiteral("Halyard"),
               QStringLiteral("Are you sure you want to delete selected device?\n\n%1")
                   .arg(item->text(0)),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No});
    // The question defaults to No, so Enter or closing the box leaves the device in place.
    if (answer != QMessageBox::Yes) return;
    // An empty new name records the deletion, so nameAfterEdits returns "" for a device the dialog
    // opened with.
    noteRename(item->text(0).toStdString(), {});
    profiles_.erase(item->text(0).toStdString());
    dropItem(item);
}

// Removes a device item and shows the root; whatever was pending ends with it.
void DevicesDialog::dropItem(QTreeWidgetItem* item) {
    // Any edit state that points at the deleted item is cleared, so no later step follows a freed
    // pointer.
    if (renameItem_ == item) renameItem_ = nullptr;
    if (duplicateSource_ == item) duplicateSource_ = nullptr;
    addedProfile_.reset();
    pendingItem_ = nullptr;
    committedItem_ = nullptr;
    {
        QuietScope quiet(quiet_);
        delete item;
        // The delete and the move to the root run under QuietScope, so the freed item is never
        // treated as the item being left.
        tree_->setCurrentItem(root_);
    }
    showDevice(root_);
    // The root now counts as the item on screen; the root has no settings, so a later commit
    // stores nothing for it.
    committedItem_ = root_;
}

// The label before editing is kept so that a refused name can be put back and an accepted one
// renamed from.
void DevicesDialog::startLabelEdit(QTreeWidgetItem* item) {
    editItem_ = item;
    editOldText_ = item->text(0);
    tree_->scrollToItem(item);
    tree_->editItem(item, 0);
}

// editItem_ is set only by startLabelEdit, so editors this dialog did not open are ignored. It is
// cleared before endLabelEdit, which may open a new editor.
void DevicesDialog::labelEditClosed(bool cancelled) {
    QTreeWidgetItem* item = editItem_;
    if (!item) return;
    editItem_ = nullptr;
    std::optional<QString> newText;
    if (!cancelled) newText = item->text(0);
    endLabelEdit(item, newText);
}

QString DevicesDialog::nameProblem(const QString& name, const QTreeWidgetItem* self) const {
    std::vector<std::string> others;
    for (int i = 0; i < root_->childCount(); ++i) {
        if (root_->child(i) != self) others.push_back(root_->child(i)->text(0).toStdString());
    }
    return Qt8(DeviceNameProblem(name.toStdString(), others));
}

void DevicesDialog::endLabelEdit(QTreeWidgetItem* item, const std::optional<QString>& newText) {
    // Every label edit that is not a rename belongs to a new, duplicated or added device.
    const bool creating = item != renameItem_;
    // A cancelled edit checks the label as it stands. For a rename that is the device's own name,
    // which is measured against the other devices only.
    const QString problem = nameProblem(newText.value_or(item->text(0)), item);
    // A cancelled rename is never refused here. A new device is refused whether its taken name was
    // typed or left as proposed.
    if (!problem.isEmpty() && (newText || creating)) {
        MessageBoxes::information(this, problem);
        if (newText) {
            // The store would lose or merge a device under this name: ask again.
            QuietScope quiet(quiet_);
            item->setText(0, editOldText_);
            // The editor cannot be reopened while it is closing, so this waits one turn of the
            // event loop. It does nothing if the item was deleted meanwhile.
            QTimer::singleShot(0, this, [this, item] {
                if (root_->indexOfChild(item) >= 0) startLabelEdit(item);
            });
            return;
        }
        // A new device whose proposed name is taken and was not changed is not made.
        if (duplicateSource_) duplicateSource_ = nullptr;
        dropItem(item);
        return;
    }

    const QString oldName = editOldText_;
    // For a new item the previous selection is null, so nothing is committed and the fresh item is
    // shown. A renamed item is already current and stays as it was.
    select(item);
    tabs_->setCurrentIndex(0);
    cpe_->setFocus();

    // A rename moves the map entry to the new key and notes the rename. A label left unchanged
    // changes nothing but the sort.
    if (renameItem_) {
        renameItem_ = nullptr;
        if (newText && *newText != oldName) {
            const auto found = profiles_.find(oldName.toStdString());
            if (found != profiles_.end()) {
                const DeviceProfile profile = found->second;
                profiles_.erase(found);
                profiles_[newText->toStdString()] = profile;
                // Only devices that already have a map entry are noted. An item with none gets its
                // entry at its next commit, under its new name.
                noteRename(oldName.toStdString(), newText->toStdString());
            }
        }
        sortDevices();
    } else if (duplicateSource_) {
        const auto found = profiles_.find(duplicateSource_->text(0).toStdString());
        if (found != profiles_.end()) {
            DeviceProfile profile = found->second;
            // The copy is another device: what the original reported is not its own.
            profile.ReportedConnectionRequestURL.clear();
            profile.DataModelRoot.clear();
            profile.DeviceIdentity.clear();
            // Moving through nothing and back makes showDevice run again now that the copied
            // profile is in the map; duplicateSource_ is still set at that point, so the move away
            // commits nothing.
            select(nullptr);
            profiles_[item->text(0).toStdString()] = profile;
            duplicateSource_ = nullptr;
            select(item);
        }
        duplicateSource_ = nullptr;
    } else if (addedProfile_) {
        // Still set while the selection moves, so the empty pages are not
        // taken for the device's settings.
        select(nullptr);
        profiles_[item->text(0).toStdString()] = *addedProfile_;
        select(item);
        // Like a new device, it is kept only with a CPE port: one whose URL
        // could not be taken over waits for the operator's.
        if (!IsValidCpePort(addedProfile_->CPEPort)) pendingItem_ = item;
        addedProfile_.reset();
    } else {
        // A plain new device has no map entry yet. It stays pending until its pages pass the
        // check, and it gets its entry when that commit succeeds.
        pendingItem_ = item;
    }
}

// Shows the first device whose identity cannot be stored and says why; true
// when every identity can be.
bool DevicesDialog::refuseBadIdentity() {
    // std::map iterates in byte order of the names, so the first bad device in that order is the
    // one shown, not the first in the tree.
    for (const auto& [name, profile] : profiles_) {
        const std::string problem = DeviceIdentityProblem(profile.DeviceIdentity);
        if (problem.empty()) continue;
        select(deviceItem(Qt8(name)));
        MessageBoxes::information(
            this,
            tr("The device identity of \"%1\" cannot be kept: %2").arg(Qt8(name), Qt8(problem)));
        tabs_->setCurrentIndex(0);
        cpe_->identityBox()->setFocus();
        return false;
    }
    return true;
}

// Renames are chained. Opening with "A", then A→B and B→C, leaves {A: C}; deleting C afterwards
// leaves {A: ""}.
void DevicesDialog::noteRename(const std::string& from, const std::string& to) {
    bool followed = false;
    for (auto& [before, now] : renamed_) {
        if (now == from) {
            now = to;
            followed = true;
        }
    }
    // A name no earlier entry leads to, such as an original name or one made in this dialog, gets
    // an entry of its own.
    if (!followed) renamed_[from] = to;
}

// A name with no entry has not been renamed or deleted, so it maps to itself.
std::string DevicesDialog::nameAfterEdits(const std::string& before) const {
    const auto found = renamed_.find(before);
    return found == renamed_.end() ? before : found->second;
}

// The shown page is committed first. While a device is pending, or a device identity cannot be
// stored, OK does nothing further and the dialog stays open.
void DevicesDialog::accept() {
    committedItem_ = tree_->currentItem();
    commitPage();
    if (pendingItem_) return;
    if (!refuseBadIdentity()) return;

    // The list is copied from the map, so it is sorted by name, and that order is both what the
    // store receives and what savedNames reports.
    std::vector<std::pair<std::string, DeviceProfile>> devices(profiles_.begin(), profiles_.end());
    try {
        store_.saveDeviceProfiles(devices);
    } catch (const SettingsError& error) {
        // Nothing is lost: the working set stays open for another try or Cancel.
        MessageBoxes::show(this, {QMessageBox::Warning, QStringLiteral("Halyard"),
                                  QStringLiteral("The devices could not be saved.\n\n") +
                                      QString::fromStdString(error.what()),
                                  QMessageBox::Ok});
        return;
    }
    // These are filled in only after a successful save, so a failed save leaves the results of an
    // earlier attempt as they were.
    savedNames_.clear();
    for (const auto& device : devices) savedNames_.push_back(device.first);
    QTreeWidgetItem* current = tree_->currentItem();
    // The root or no selection gives "", which tells the caller that no device was chosen.
    chosenDevice_ = current && current != root_ ? current->text(0).toStdString() : std::string();
    QDialog::accept();
}

}  // namespace halyard
