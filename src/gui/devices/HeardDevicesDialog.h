#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "gui/common/ModalHook.h"
#include "session/OperationEnvironment.h"
#include "session/OperationRun.h"
#include "store/DeviceProfile.h"
#include "store/HeardDeviceStore.h"

class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QSpinBox;
class QTableView;

namespace halyard {

class HeardDevicesModel;
class SettingsRegistry;
class WaitObserver;

// The settings of a new device made from one heard: the CPE address, port and
// path from the connection request URL it reported (when usable), its
// identity pinned, the ACS port and path it reached us on (8080 and none
// without them). The name is the operator's to choose.
DeviceProfile ProfileFromHeardDevice(const HeardDevice& heard);

// "Devices Heard": the table of every device that informed during a run, and
// a listen that only hears: each Inform is answered and recorded, no device is
// acted on, until Stop or the dialog closes. "Add as Device..." closes the
// dialog with the chosen row.
class HeardDevicesDialog : public QDialog {
    Q_OBJECT
  public:
    using Modal = ModalHook<HeardDevicesDialog>;

    // What a listen needs from the program: a fresh run environment each time
    // and the options every run has (loopback only for demos and tests).
    // Without an environment the dialog only shows the table.
    struct ListenSetup {
        std::function<OperationEnvironment()> environment;
        OperationRunOptions options{};
    };

    HeardDevicesDialog(SettingsRegistry& registry, ListenSetup listen, QWidget* parent = nullptr);
    ~HeardDevicesDialog() override;

    // After "Add as Device...": the device chosen.
    const std::optional<HeardDevice>& chosenDevice() const { return chosen_; }
    bool listening() const { return run_ != nullptr; }
    // The port the listen in progress is bound to; 0 when none.
    std::uint16_t listeningPort() const { return listeningPort_; }
    QTableView* table() const { return table_; }
    // The device shown in this row of the table, as sorted; nullptr when none.
    const HeardDevice* shownDevice(int row) const;

  public slots:
    void startListening();
    void stopListening();
    void addAsDevice();
    // Reads the table again from the store, keeping the selected device.
    void refresh();

  signals:
    // A device informed during the listen and the table shows it.
    void deviceShown(const QString& identity);

  protected:
    void done(int result) override;

  private:
    void buildControls();
    void heard(const HeardDevice& device);
    void listenEnded();
    void updateButtons();
    void showListeningStatus();
    const HeardDevice* selectedDevice() const;

    SettingsRegistry& registry_;
    ListenSetup listen_;
    std::shared_ptr<OperationRun> run_;
    std::shared_ptr<WaitObserver> observer_;
    std::uint16_t listeningPort_ = 0;
    int informsHeard_ = 0;
    std::optional<HeardDevice> chosen_;

    HeardDevicesModel* model_ = nullptr;
    QSortFilterProxyModel* sorted_ = nullptr;
    QTableView* table_ = nullptr;
    QSpinBox* port_ = nullptr;
    QPushButton* listenButton_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* addButton_ = nullptr;
};

}  // namespace halyard
