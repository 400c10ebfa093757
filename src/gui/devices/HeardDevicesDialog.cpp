/*
 * Lists the devices that have informed on the ACS port, as read from the heard-device store, and
 * can listen for more. The table shows the store's list through a case-insensitive proxy sorted by
 * when each device was last seen. Listen starts a hear-only run whose observer reports each Inform
 * here; each device with an identity is recorded in the store and the table reloads with the
 * selection kept. Add as Device keeps the selected row in chosen_ and accepts the dialog, and
 * every way of closing it stops the run first. ProfileFromHeardDevice turns a chosen device into
 * the settings of a new device.
 */
#include "gui/devices/HeardDevicesDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include "cwmp/OperationRequest.h"
#include "gui/common/MessageBoxes.h"
#include "gui/devices/HeardDevicesModel.h"
#include "gui/operations/RunnerReaper.h"
#include "gui/operations/WaitObserver.h"
#include "store/ConnectionRequestUrl.h"
#include "store/SettingsRegistry.h"

namespace halyard {

namespace {

constexpr int kDefaultAcsPort = 8080;

}  // namespace

DeviceProfile ProfileFromHeardDevice(const HeardDevice& heard) {
    DeviceProfile profile;
    // A device heard without an ACS port gets 8080, the same port DevicesDialog puts in the boxes
    // of a new device.
    profile.ACSPort = heard.acsPort.empty() ? std::to_string(kDefaultAcsPort) : heard.acsPort;
    profile.ACSPath = heard.acsPath;
    profile.DeviceIdentity = heard.identity;
    profile.ReportedConnectionRequestURL = heard.connectionRequestUrl;
    profile.DataModelRoot = heard.dataModelRoot;
    // A URL taken over half would send the connection request elsewhere: then
    // the operator types the address, or runs the device's operations listen-only.
    if (const auto cpe = SplitConnectionRequestUrl(heard.connectionRequestUrl)) {
        profile.CPEAddress = cpe->address;
        profile.CPEPort = cpe->port;
        profile.CPEPath = cpe->path;
    }
    return profile;
}

HeardDevicesDialog::HeardDevicesDialog(SettingsRegistry& registry, ListenSetup listen,
                                       QWidget* parent)
    : QDialog(parent), registry_(registry), listen_(std::move(listen)) {
    setObjectName(QStringLiteral("HeardDevicesDialog"));
    setWindowTitle(tr("Devices Heard"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));
    buildControls();
    // The list is loaded before the buttons are first set, because Add depends on what is
    // selected.
    refresh();
    updateButtons();
}

// stopListening does nothing when no run is active, so calling it again here after done() has
// already stopped the run is harmless.
HeardDevicesDialog::~HeardDevicesDialog() { stopListening(); }

void HeardDevicesDialog::buildControls() {
    auto* intro = new QLabel(
        tr("Every device that informs on the ACS port during a run or a listen is listed here. "
           "Listening answers each device and records it, and acts on none."),
        this);
    intro->setWordWrap(true);

    model_ = new HeardDevicesModel(this);
    sorted_ = new QSortFilterProxyModel(this);
    sorted_->setSourceModel(model_);
    // The model supplies a separate sort role, so columns such as Last Seen sort by that value and
    // not by the text shown.
    sorted_->setSortRole(HeardDevicesModel::kSortRole);
    sorted_->setSortCaseSensitivity(Qt::CaseInsensitive);
    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("heardTable"));
    table_->setModel(sorted_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setAlternatingRowColors(true);
    table_->setWordWrap(false);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setSortingEnabled(true);
    table_->sortByColumn(HeardDevicesModel::LastSeen, Qt::DescendingOrder);
    connect(table_, &QTableView::doubleClicked, this, &HeardDevicesDialog::addAsDevice);
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &HeardDevicesDialog::updateButtons);

    auto* portLabel = new QLabel(tr("ACS &port:"), this);
    port_ = new QSpinBox(this);
    port_->setObjectName(QStringLiteral("acsPortSpin"));
    // Port 0 is "any free port" for tests only; an operator never means it.
    port_->setRange(listen_.options.acceptPortZero ? 0 : 1, 65535);
    // The value is set after setRange so that 8080 falls inside the range whichever lower bound
    // was chosen.
    port_->setValue(kDefaultAcsPort);
    port_->setToolTip(tr("The port the devices' ACS URL names on this computer."));
    portLabel->setBuddy(port_);
    listenButton_ = new QPushButton(tr("&Listen"), this);
    listenButton_->setObjectName(QStringLiteral("listenButton"));
    listenButton_->setToolTip(
        tr("Answer every device that informs on this port and list it, until Stop."));
    stopButton_ = new QPushButton(tr("&Stop"), this);
    stopButton_->setObjectName(QStringLiteral("stopButton"));
    for (QPushButton* button : {listenButton_, stopButton_}) button->setAutoDefault(false);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("listenStatus"));
    status_->setTextFormat(Qt::PlainText);
    status_->setWordWrap(true);
    connect(listenButton_, &QPushButton::clicked, this, &HeardDevicesDialog::startListening);
    connect(stopButton_, &QPushButton::clicked, this, &HeardDevicesDialog::stopListening);

    auto* listenRow = new QHBoxLayout;
    listenRow->addWidget(portLabel);
    listenRow->addWidget(port_);
    listenRow->addWidget(listenButton_);
    listenRow->addWidget(stopButton_);
    listenRow->addWidget(status_, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    addButton_ = buttons->addButton(tr("&Add as Device..."), QDialogButtonBox::ActionRole);
    addButton_->setObjectName(QStringLiteral("addAsDeviceButton"));
    addButton_->setToolTip(tr("A new device with the chosen row's address and identity."));
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("closeButton"));
    connect(addButton_, &QPushButton::clicked, this, &HeardDevicesDialog::addAsDevice);
    connect(buttons, &QDialogButtonBox::rejected, this, &HeardDevicesDialog::reject);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(intro);
    outer->addWidget(table_, 1);
    outer->addLayout(listenRow);
    outer->addWidget(buttons);
    // Wide enough for the columns at the platform's font, whatever its size,
    // but never past a small screen's edge.
    const QFontMetrics metrics = fontMetrics();
    // Example: with 7-pixel characters and 16-pixel lines this asks for 840 by 384. On a screen
    // whose free area is 800 by 600, that becomes 720 by 384.
    QSize wanted(metrics.averageCharWidth() * 120, metrics.height() * 24);
    if (const QScreen* shown = screen()) {
        wanted = wanted.boundedTo(shown->availableGeometry().size() * 0.9);
    }
    resize(wanted);
}

// Rows are counted in the sorted view and are mapped back to the model's own rows. A row outside
// the table gives nullptr.
const HeardDevice* HeardDevicesDialog::shownDevice(int row) const {
    const QModelIndex index = sorted_->mapToSource(sorted_->index(row, 0));
    return index.isValid() ? model_->device(index.row()) : nullptr;
}

const HeardDevice* HeardDevicesDialog::selectedDevice() const {
    const QModelIndexList rows = table_->selectionModel()->selectedRows();
    // Single selection means the first selected row is the only one.
    return rows.isEmpty() ? nullptr : shownDevice(rows.first().row());
}

void HeardDevicesDialog::refresh() {
    const HeardDevice* selected = selectedDevice();
    // The selection is remembered by device identity, because a reload can move the device to
    // another row.
    const std::string keep = selected ? selected->identity : std::string();
    std::vector<HeardDevice> devices;
    try {
        devices = HeardDeviceStore(registry_).list();
    } catch (const SettingsError& error) {
        // If the read fails, the error is shown in the status line and the table is emptied,
        // because the device list stays empty.
        status_->setText(tr("The devices heard could not be read: %1")
                             .arg(QString::fromStdString(error.what())));
    }
    model_->setDevices(std::move(devices));
    table_->resizeColumnsToContents();
    if (const int row = keep.empty() ? -1 : model_->rowOf(keep); row >= 0) {
        // The model row is mapped into the sorted view, since selectRow counts the rows that are
        // shown.
        table_->selectRow(sorted_->mapFromSource(model_->index(row, 0)).row());
    }
    updateButtons();
}

void HeardDevicesDialog::updateButtons() {
    // Without an environment the dialog can only show the list. Port and Listen stay disabled
    // while a run is active.
    const bool canListen = static_cast<bool>(listen_.environment);
    listenButton_->setEnabled(canListen && !run_);
    port_->setEnabled(canListen && !run_);
    stopButton_->setEnabled(run_ != nullptr);
    const HeardDevice* selected = selectedDevice();
    addButton_->setEnabled(selected && !selected->identity.empty());
}

void HeardDevicesDialog::startListening() {
    if (run_ || !listen_.environment) return;
    // A run stopped just now may still be logging its end; this one empties the logs.
    RunnerReaper::instance().joinAll();
    OperationEnvironment environment = listen_.environment();
    DeviceProfile profile;
    profile.ACSPort = std::to_string(port_->value());
    // Whatever device name the run asks for, it is given a profile that holds only the chosen ACS
    // port.
    environment.readProfile = [profile](const std::string&) { return profile; };
    // No stored device is acted on: nothing is noted or pinned for one. Each
    // device heard is recorded here, on the thread that owns the store.
    environment.keepReportedUrl = {};
    environment.keepDataModelRoot = {};
    environment.keepDeviceIdentity = {};
    environment.keepHeardDevice = {};
    OperationRunOptions options = listen_.options;
    // The options come from the setup, with hear-only forced on, so the run answers devices and
    // carries out no operation on them.
    options.hearOnly = true;

    WaitObserver::Target target;
    target.showMessage = [this](const QString& text) { MessageBoxes::information(this, text); };
    target.deviceHeard = [this](const HeardDevice& device) { heard(device); };
    target.runFinished = [this] { listenEnded(); };
    observer_ = WaitObserver::create(std::move(target));
    run_ = std::make_shared<OperationRun>(std::move(environment), options);
    // The count is reset before start so that Informs reported by the new run are counted from
    // zero.
    informsHeard_ = 0;
    run_->start(OperationRequest{}, {}, observer_);
    // A port that could not be bound (or the logs held by another run) is
    // said by the run itself, which then ends.
    listeningPort_ = run_->boundPort();
    if (listeningPort_ != 0) showListeningStatus();
    updateButtons();
}

// Example: after one Inform on port 8080 the status reads "Listening on port 8080: 1 Inform
// heard." Any other count takes the plural form.
void HeardDevicesDialog::showListeningStatus() {
    status_->setText(
        informsHeard_ == 1
            ? tr("Listening on port %1: 1 Inform heard.").arg(listeningPort_)
            : tr("Listening on port %1: %2 Informs heard.").arg(listeningPort_).arg(informsHeard_));
}

void HeardDevicesDialog::heard(const HeardDevice& device) {
    // Every Inform is counted, including those without an identity, which are then neither
    // recorded nor listed.
    ++informsHeard_;
    showListeningStatus();
    // One without a serial number has no identity to keep it by.
    if (device.identity.empty()) return;
    try {
        HeardDeviceStore(registry_).record(device);
    } catch (const SettingsError& error) {
        status_->setText(tr("The device heard could not be saved: %1")
                             .arg(QString::fromStdString(error.what())));
        return;
    }
    // The table is reloaded from the store, so the device appears with its latest entry and the
    // row selected before stays selected.
    refresh();
    emit deviceShown(QString::fromStdString(device.identity));
}

void HeardDevicesDialog::listenEnded() {
    // This runs when the run ends on its own. If Stop has already cleared run_, the late report is
    // ignored.
    if (!run_) return;
    // The observer is detached before the run is handed to RunnerReaper, so no report reaches this
    // dialog afterwards.
    observer_->detach();
    RunnerReaper::instance().retire(std::move(run_));
    run_.reset();
    observer_.reset();
    listeningPort_ = 0;
    // Clearing the status removes the listening text. A problem the run reported came through
    // showMessage, not through this label.
    status_->clear();
    updateButtons();
}

void HeardDevicesDialog::stopListening() {
    if (!run_) return;
    // The observer is detached first, so reports that arrive while the run stops never reach this
    // dialog.
    observer_->detach();
    run_->stop();
    RunnerReaper::instance().retire(std::move(run_));
    run_.reset();
    observer_.reset();
    listeningPort_ = 0;
    status_->setText(informsHeard_ == 1 ? tr("Stopped: 1 Inform heard.")
                                        : tr("Stopped: %1 Informs heard.").arg(informsHeard_));
    updateButtons();
}

void HeardDevicesDialog::addAsDevice() {
    const HeardDevice* selected = selectedDevice();
    // The same check as the Add button applies, so a double click on a row without an identity
    // does nothing.
    if (!selected || selected->identity.empty()) return;
    chosen_ = *selected;
    accept();
}

// Every way of closing goes through done(): Add, Close and Escape. Stopping the run here means no
// listen outlives the dialog.
void HeardDevicesDialog::done(int result) {
    stopListening();
    QDialog::done(result);
}

}  // namespace halyard
