#pragma once

#include <QDialog>
#include <QPoint>
#include <QSize>
#include <QStringList>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cwmp/OperationRequest.h"
#include "session/OperationRequests.h"
#include "session/OperationRunner.h"
#include "store/Category.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QStatusBar;
class QPushButton;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

namespace halyard {

class ResultsView;
class HalyardApplication;
class HistoryKeeper;
class UiPreferences;
class MainBanner;
class ResultsModel;

// The main window: device selector, operations tree, results list, search,
// the banner with its toolbar, and the Export and Print buttons. A click on a
// leaf of the tree builds that operation's request and runs it.
class MainWindow : public QDialog {
    Q_OBJECT
  public:
    // The operations that open a dialog of their own before any request.
    enum class OperationDialog { Ping, TraceRoute, Download, Upload };

    using RunnerFactory = std::function<std::shared_ptr<OperationRunner>()>;
    using RunOperationHook = std::function<void(const OperationRequest&)>;
    using OperationDialogHook = std::function<void(OperationDialog)>;
    using Hook = std::function<void()>;
    using RowHook = std::function<void(int row)>;
    using IdentityLookup = std::function<QString(const QString& deviceName)>;

    explicit MainWindow(HalyardApplication& app, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The stored device names, shown sorted. `select` is selected when it is
    // among them, else the device selected before, else the first. With
    // none, the Devices dialog opens once, right after the window shows.
    void setDeviceNames(const std::vector<std::string>& names, const QString& select = {});
    // A device was renamed: its rows stay its own under the new name.
    void deviceRenamed(const QString& from, const QString& to);
    // The device whose run produced the rows shown; empty when none did.
    QString rowsDevice() const { return rowsDevice_; }
    // True when the last run ended as asked (also when a test hook ran it).
    bool lastRunSucceeded() const { return lastResult_.kind == RunKind::Success; }
    // True when the rows shown are what a stopped run left.
    bool rowsIncomplete() const { return rowsIncomplete_; }
    // True when an action on the rows shown would reach the device they came
    // from; otherwise says so in a message box and returns false.
    bool checkRowsDevice();
    QString selectedDeviceName() const;
    // Selects the device of this name; false when there is none.
    bool selectDevice(const QString& name);
    // Empties the results list, as choosing another operation does.
    void clearResults();
    // The line under the list telling how the last run ended; empty before.
    QString outcomeText() const;
    // The identity of the selected device, as the device selector's and the
    // outcome line's tooltips name it: the device the last run on it acted
    // on, else the one stored for it; empty when neither is known.
    QString deviceIdentity() const;
    // Where the stored identity of a device is read; without one only what
    // a run reports is known.
    void setStoredIdentityLookup(IdentityLookup lookup) { identityLookup_ = std::move(lookup); }
    // Where a device's stored address ("192.0.2.1:7547") is read for the
    // status bar; without one, or for an empty address, none is shown.
    void setStoredAddressLookup(IdentityLookup lookup) { addressLookup_ = std::move(lookup); }
    // Reads the selected device's stored identity again (after the devices
    // dialog's OK) into the tooltips.
    void refreshDeviceIdentity();

    // The "Get/Set Parameters" children, in order, and their paths.
    void setCategories(const std::vector<Category>& categories);
    std::map<std::string, std::string>& categoryPaths() { return categoryPaths_; }

    // Where a built request goes: by default the wait dialog with a runner
    // from the factory; the hook replaces all of that (tests record requests).
    void setRunnerFactory(RunnerFactory factory) { runnerFactory_ = std::move(factory); }
    void setRunOperationHook(RunOperationHook hook) { runOperationHook_ = std::move(hook); }
    void setOperationDialogHook(OperationDialogHook hook) {
        operationDialogHook_ = std::move(hook);
    }
    void setDevicesDialogHook(Hook hook) { devicesDialogHook_ = std::move(hook); }
    // Shows Device > Devices Heard..., which runs the hook.
    void setHeardDevicesHook(Hook hook);
    void setLogsDialogHook(Hook hook) { logsDialogHook_ = std::move(hook); }
    // A double click on a selected row opens the value editor on it.
    void setParameterEditorHook(RowHook hook) { parameterEditorHook_ = std::move(hook); }

    // Where the window keeps its place, size, splitter and export folder
    // between starts; without one (tests) nothing is kept. Restores them now.
    void setPreferences(UiPreferences* preferences);
    // The name Export suggests: "<device>-<operation>.csv" in the last folder
    // exported to (the home folder at first).
    QString suggestedExportFile() const;

    // Where each read is kept; without one (tests) nothing is.
    void setHistoryKeeper(HistoryKeeper* keeper);
    // Whether the list shows a read that can be compared with an earlier one.
    bool canCompare() const { return history_ && lastRead_.has_value(); }
    // "Compare with...": the last read beside an earlier one (CompareDialog).
    void compareWithEarlier();

    // This computer's IPv4 address, found once at start-up; may be empty.
    const std::string& localAddress() const { return localAddress_; }

    // Runs one operation: the wait dialog, modally, until the run has ended.
    void runOperation(const OperationRequest& request);
    // Runs a change of the device's objects, then, when it succeeded, the
    // last read again so the list shows the change; the outcome line keeps
    // the change's own outcome.
    void runAndReadAgain(const OperationRequest& request);
    // A category of the tree read with each parameter's notification and
    // access list (a third column).
    void readWithAttributes(QTreeWidgetItem* category);
    // The selected rows the device lets us change (name, value as shown).
    std::vector<std::pair<QString, QString>> selectedWritableRows() const;
    // A click in the tree on this item (nullptr: empty space).
    void handleTreeClick(QTreeWidgetItem* item);
    // Enter or a click on "Search:": the first matching row; Enter again
    // with the same text finds the next. The text stays in the box.
    void search();
    // F5, or Enter in the tree: runs the tree's current entry as a click does.
    void runCurrentEntry();
    // A click on the results list's header: sorts by that column, the
    // direction reversed from the last sort whatever its column.
    // A header click: a column not sorted by sorts in the direction it had
    // last; the sorted column's second click reverses it, the third goes
    // back to the device's order.
    void sortByColumn(int column);
    // The rows as the device gave them, with no arrow.
    void showDeviceOrder();
    // The column the rows are sorted by, -1 in the device's order.
    int sortColumn() const { return sortColumn_; }
    // The direction `column` sorts in.
    bool sortAscending(int column) const;

    QTreeWidget* tree() const { return tree_; }
    QTreeWidgetItem* parametersRoot() const { return parametersRoot_; }
    QTreeWidgetItem* statisticsRoot() const { return statisticsRoot_; }
    QTreeWidgetItem* actionsRoot() const { return actionsRoot_; }
    QTreeWidgetItem* highlightedItem() const { return highlighted_; }
    ResultsView* resultsView() const { return resultsView_; }
    ResultsModel* resultsModel() const { return resultsModel_; }

  public slots:
    void openDevicesDialog();
    void openLogsDialog();
    void openHelp();
    void showAbout();
    void exportResults();
    void printResults();
    // Brings the window to the front (a second start asked for it).
    void bringToFront();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    int findRow(const QString& needle, int from) const;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildControls();
    void buildTree();
    void layOut();
    QMenuBar* buildMenuBar();
    void fillOperationsMenu();
    void focusSearch();
    void applyFilter();
    bool rowMatches(int row, const QString& needle) const;
    void restoreWindowState();
    void keepWindowState();
    void fitOnScreen(QSize wanted, std::optional<QPoint> place);
    void highlight(QTreeWidgetItem* item);
    std::optional<Category> categoryNamed(const QString& text) const;
    void dispatchParameters(const QString& text);
    void dispatchStatistics(const QString& text);
    void dispatchActions(const QString& text);
    void confirmAndRun(const QString& action, const OperationRequest& request);
    void setOutcome(const QString& text);
    void showDeviceInTitle(const QString& device);
    void showIdentity();
    void openOperationDialog(OperationDialog dialog);
    void enforceLeafSelection();
    void openParameterEditor();
    void deviceChanged(const QString& device);
    void startShowingRun(const OperationRequest& request);

    HalyardApplication& app_;
    UiPreferences* preferences_ = nullptr;
    bool restoring_ = false;
    std::map<std::string, std::string> categoryPaths_;
    RunnerFactory runnerFactory_;
    RunOperationHook runOperationHook_;
    OperationDialogHook operationDialogHook_;
    Hook devicesDialogHook_;
    Hook logsDialogHook_;
    RowHook parameterEditorHook_;
    IdentityLookup identityLookup_;
    IdentityLookup addressLookup_;
    Hook heardDevicesHook_;
    QAction* heardDevicesAction_ = nullptr;
    HistoryKeeper* history_ = nullptr;
    // The identity the last run acted on, and the device it was run for.
    QString runIdentity_;
    QString runDevice_;
    std::string localAddress_;
    bool startupChecked_ = false;
    bool operationRunning_ = false;
    std::optional<OperationRequest> lastRead_;  // the last read, to read again after a change
    RunResult lastResult_;
    // Each column keeps its direction for the whole run; a fresh list comes
    // in the device's order (no arrow).
    int sortColumn_ = -1;
    std::array<bool, 2> columnAscending_{true, true};
    int sortClicks_ = 0;  // clicks on sortColumn_ since it was first sorted by

    MainBanner* banner_ = nullptr;
    QLabel* scanPicture_ = nullptr;
    QLabel* scanTitle_ = nullptr;
    QLabel* deviceLabel_ = nullptr;
    QComboBox* deviceSelector_ = nullptr;
    QLabel* resultsLabel_ = nullptr;
    QLabel* searchLink_ = nullptr;
    QLineEdit* searchBox_ = nullptr;
    QString lastSearch_;  // lower case; set while it finds something
    QSplitter* splitter_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QTreeWidgetItem* parametersRoot_ = nullptr;
    QTreeWidgetItem* statisticsRoot_ = nullptr;
    QTreeWidgetItem* actionsRoot_ = nullptr;
    QTreeWidgetItem* highlighted_ = nullptr;
    ResultsView* resultsView_ = nullptr;
    ResultsModel* resultsModel_ = nullptr;
    QLabel* outcomeLine_ = nullptr;
    QString outcomeText_;
    QPushButton* exportButton_ = nullptr;
    QPushButton* printButton_ = nullptr;
    // Rows belong to the device and operation that produced them: switching
    // devices drops them, and the row actions check this name.
    QString rowsDevice_;
    QString shownDevice_;          // the selector's device, to tell a real switch
    bool rowsIncomplete_ = false;  // a stopped run left them
    bool refilling_ = false;
    QWidget* panel_ = nullptr;
    QWidget* buttonBand_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    QLabel* statusDevice_ = nullptr;
    QLabel* statusOutcome_ = nullptr;
    QMenu* operationsMenu_ = nullptr;
    QLabel* searchNote_ = nullptr;
    QCheckBox* filterCheck_ = nullptr;
    // The tree entry clicked; highlighted once its run really starts.
    QTreeWidgetItem* pendingHighlight_ = nullptr;
};

}  // namespace halyard
