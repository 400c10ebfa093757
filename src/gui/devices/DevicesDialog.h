#pragma once

#include <QDialog>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "gui/common/ModalHook.h"
#include "store/DeviceProfile.h"
#include "store/HeardDeviceStore.h"

class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace halyard {

class AcsSettingsPage;
class CpeSettingsPage;
class DeviceProfileStore;

// "Halyard Devices": edits a working copy of the stored device list and
// writes it back as a whole on OK. A device whose CPE port or another
// setting is not usable cannot be left or saved; while one is pending, New
// Device, Duplicate, OK and selecting another device are refused. A device
// identity that cannot be stored is refused on OK, naming the device, and
// nothing is saved.
class DevicesDialog : public QDialog {
    Q_OBJECT
  public:
    using Modal = ModalHook<DevicesDialog>;
    // Opens the devices heard over this dialog; the device the operator
    // chose to add, or nullopt.
    using HeardDevicesHook = std::function<std::optional<HeardDevice>(QWidget* parent)>;

    DevicesDialog(DeviceProfileStore& store, std::string localAddress, QWidget* parent = nullptr);
    ~DevicesDialog() override;

    // After OK: the names saved, in the order they were written.
    const std::vector<std::string>& savedNames() const { return savedNames_; }
    const std::map<std::string, DeviceProfile>& profiles() const { return profiles_; }
    // The name a device the dialog opened with has now: itself, its new name
    // after renames, or "" when it was deleted.
    std::string nameAfterEdits(const std::string& before) const;
    // Selects the device of this name, as the window's current one; the
    // root when there is none.
    void preselect(const QString& name);
    // After OK: the device selected in the list then, "" when none was.
    const std::string& chosenDevice() const { return chosenDevice_; }

    QTreeWidgetItem* rootItem() const { return root_; }
    QTreeWidgetItem* pendingItem() const { return pendingItem_; }
    // The device item with this text, or nullptr.
    QTreeWidgetItem* deviceItem(const QString& name) const;

    // Shows the "Devices Heard..." button, which opens the devices heard
    // through the hook; a device chosen there becomes a new device here.
    void setHeardDevicesHook(HeardDevicesHook hook);

  public slots:
    void newDevice();
    void renameDevice();
    void deleteDevice();
    void duplicateDevice();
    void openHeardDevices();
    // A new device with these settings, its name being asked for as New
    // Device asks.
    void addDevice(const DeviceProfile& profile);
    void accept() override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void buildControls();
    void loadDevices();
    void selectionChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void showDevice(QTreeWidgetItem* item);
    void showProfile(const DeviceProfile& profile);
    // `profile` with the settings the pages show; what they do not show
    // (the reported connection request URL) stays as it is.
    DeviceProfile readPages(DeviceProfile profile) const;
    // A setting the pages show that cannot be kept: what the operator is
    // told, and the box that holds it.
    struct PageProblem {
        QString message;
        QLineEdit* box;
    };
    std::optional<PageProblem> pageProblem() const;
    void commitPage();
    void startNewDevice();
    bool refuseBadIdentity();
    void refusePendingDevice(const PageProblem& problem);
    void sortDevices();
    void setDeviceControlsEnabled(bool enabled);
    QTreeWidgetItem* addDeviceItem(const QString& name);
    void select(QTreeWidgetItem* item);
    void startLabelEdit(QTreeWidgetItem* item);
    void labelEditClosed(bool cancelled);
    void endLabelEdit(QTreeWidgetItem* item, const std::optional<QString>& newText);
    QString nameProblem(const QString& name, const QTreeWidgetItem* self) const;
    void dropItem(QTreeWidgetItem* item);

    DeviceProfileStore& store_;
    std::string localAddress_;
    std::map<std::string, DeviceProfile> profiles_;
    std::vector<std::string> savedNames_;
    // A name the dialog opened with (or took later) and the name it has now.
    std::map<std::string, std::string> renamed_;
    void noteRename(const std::string& from, const std::string& to);

    QTreeWidgetItem* committedItem_ = nullptr;
    QTreeWidgetItem* renameItem_ = nullptr;
    QTreeWidgetItem* pendingItem_ = nullptr;
    QTreeWidgetItem* duplicateSource_ = nullptr;
    std::optional<DeviceProfile> addedProfile_;  // the settings of a device being added
    HeardDevicesHook heardDevicesHook_;
    QTreeWidgetItem* editItem_ = nullptr;  // the item whose label is being edited
    QString editOldText_;
    bool quiet_ = false;  // tree changes of our own that are no selection by the operator

    QTreeWidget* tree_ = nullptr;
    QTreeWidgetItem* root_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    CpeSettingsPage* cpe_ = nullptr;
    AcsSettingsPage* acs_ = nullptr;
    QPushButton* newButton_ = nullptr;
    QPushButton* renameButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QPushButton* duplicateButton_ = nullptr;
    QPushButton* heardButton_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    std::string chosenDevice_;
};

}  // namespace halyard
