/*
 * The main window of the program, built as a QDialog, holds an operations tree, a results table
 * fed from the application's shared results, a device selector, search and filter, and export and
 * print buttons. A click on a tree leaf, Enter or F5 on the tree, or an Operations menu entry goes
 * through handleTreeClick to one of three dispatchers. These either open a dialog through a hook
 * or call runOperation, which passes the request to runOperationHook_ or runs it modally in a
 * WaitDialog while the model polls, then writes the outcome, keeps history and reports failures.
 * shownDevice_, rowsDevice_ and runDevice_ record which device the selector, the rows and the last
 * run belong to, and pendingHighlight_, set only while a tree entry is dispatched, tells
 * startShowingRun to start a new list. Window geometry and splitter sizes go to UiPreferences on
 * hide and on destruction, and come back when setPreferences is called after construction.
 */
#include "gui/main/MainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/common/MessageBoxes.h"
#include "gui/common/Resources.h"
#include "gui/history/CompareDialog.h"
#include "gui/history/HistoryKeeper.h"
#include "gui/logs/LogsDialog.h"
#include "gui/logs/ReportPrinter.h"
#include "gui/logs/ResultsExporter.h"
#include "gui/main/AboutDialog.h"
#include "gui/main/HalyardApplication.h"
#include "gui/main/HelpFile.h"
#include "gui/main/MainBanner.h"
#include "gui/main/ResultsModel.h"
#include "gui/main/ResultsView.h"
#include "gui/operations/RunnerReaper.h"
#include "gui/operations/WaitDialog.h"
#include "session/KeptReads.h"
#include "session/LocalAddress.h"
#include "session/RunSummary.h"
#include "store/UiPreferences.h"

namespace halyard {

namespace {

// The normal caption; runOperation swaps in kIncompleteCaption when a stopped run left rows, and
// clearResults and startShowingRun put this one back.
const QString kResultsCaption =
    QStringLiteral("Device results (select operation and double click results for details):");
const QString kIncompleteCaption =
    QStringLiteral("Device results (incomplete: the session was stopped before it finished):");

// These texts both label the tree items and are compared with the clicked item's text in the
// dispatch methods, so each entry is built and matched from the same constant. Because
// dispatchStatistics tests the two fixed names first, a statistics view carrying either name would
// open the ping or trace route dialog instead.
const QString kParametersRoot = QStringLiteral("Get/Set Parameters");
const QString kStatisticsRoot = QStringLiteral("View Statistics");
const QString kActionsRoot = QStringLiteral("Perform Actions");
const QString kPingStatistics = QStringLiteral("Ping Statistics");
const QString kTraceRoute = QStringLiteral("Trace Route");
const QString kSupportedMethods = QStringLiteral("Supported Methods");
const QString kDownload = QStringLiteral("Download To Device");
const QString kUpload = QStringLiteral("Upload From Device");
const QString kFactoryReset = QStringLiteral("Factory Reset");
const QString kReboot = QStringLiteral("Reboot");
// confirmAndRun follows this with a blank line and "action: device".
const QString kConfirmAction =
    QStringLiteral("Are you sure you want to perform the selected action?");

const QString kProgramTitle = QStringLiteral("Corvane Halyard");

// Used only when the results table has rows; with none, the plain question is asked.
const QString kQuitQuestion = QStringLiteral("Close Halyard? The results shown will be lost.");

// Shown by runOperation when the selector holds no device at all.
const QString kNoDevice =
    QStringLiteral("No device is set up yet. Press Devices to add one, then choose the operation.");

// Background of the single tree entry whose rows are shown, painted by highlight().
const QColor kHighlight(204, 224, 255);
// Left and bottom margins of the framed panel layout; there is no right margin, so the panel
// reaches the window's right edge, where paintEvent runs its shape past it.
constexpr int kPanelLeft = 18;
constexpr int kPanelMargin = 18;

// The item is created with the parent, so the tree owns and later deletes it; every leaf gets the
// same leaf icon.
QTreeWidgetItem* AddChild(QTreeWidgetItem* parent, const QString& text) {
    auto* item = new QTreeWidgetItem(parent, QStringList{text});
    item->setIcon(0, QIcon(QStringLiteral(":/icons/leaf.svg")));
    return item;
}

}  // namespace

// The order matters: buildControls creates tree_, buildTree needs it for the roots, and
// setCategories fills parametersRoot_, which buildTree has just made. fitOnScreen gets no place,
// so the window manager chooses it; kept geometry is applied only later, in setPreferences.
MainWindow::MainWindow(HalyardApplication& app, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      app_(app) {
    // Called before any ":/icons" path below is loaded.
    EnsureResources();
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(kProgramTitle);
    setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));
    buildControls();
    buildTree();
    setCategories(DefaultCategories());
    localAddress_ = FindLocalAddress();
    fitOnScreen(QSize(980, 700), std::nullopt);
}

// A window hidden earlier already wrote its state in hideEvent, and one never shown has no place
// worth keeping, so only a visible window writes here.
MainWindow::~MainWindow() {
    if (isVisible()) keepWindowState();
}

// Restoring happens here, not in the constructor, so the store can be attached afterwards; with a
// null store, both restoring and keeping do nothing.
void MainWindow::setPreferences(UiPreferences* preferences) {
    preferences_ = preferences;
    restoreWindowState();
}

// A size that fits the screen's free area with room for the title bar (its
// frame is not known before the window shows): on a small screen the window
// never opens with its title bar out of reach. A kept place is moved inside
// the area; without one the window manager places the window.
void MainWindow::fitOnScreen(QSize wanted, std::optional<QPoint> place) {
    // Falls back to the primary screen before the window has one; with no screen at all, the
    // wanted size is used as it is.
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!shown) {
        resize(wanted);
        return;
    }
    constexpr int kTitleBar = 40;
    const QRect area = shown->availableGeometry();
    const int widest = area.width();
    // At least 1, so a screen shorter than the title-bar allowance still gives a positive height.
    // For a 1024x600 free area: widest 1024 and tallest 560, the minimum is 800x560, and a wanted
    // 980x700 becomes 980x560.
    const int tallest = std::max(1, area.height() - kTitleBar);
    // A minimum larger than the screen would push the title bar off again.
    setMinimumSize(std::min(800, widest), std::min(600, tallest));
    // std::clamp needs its low bound not above its high one, and the minimum set above is never
    // larger than widest or tallest.
    resize(std::clamp(wanted.width(), minimumWidth(), widest),
           std::clamp(wanted.height(), minimumHeight(), tallest));
    if (!place) return;
    // area.right() + 1 - width() is the largest x that keeps the window inside. With an area 1920
    // wide from 0 and a window 980 wide, that bound is 940, so a kept x of 1500 becomes 940.
    // Vertically, the title bar's allowance is kept free as well.
    move(std::clamp(place->x(), area.left(), area.right() + 1 - width()),
         std::clamp(place->y(), area.top(), area.bottom() + 1 - kTitleBar - height()));
}

// Geometry is the "x,y,w,h" text written by keepWindowState; any other number of parts is ignored,
// and a part that is not a number reads as 0, which fitOnScreen then clamps into the area.
void MainWindow::restoreWindowState() {
    if (!preferences_) return;
    if (const auto kept = preferences_->value("Geometry")) {
        const QStringList parts = QString::fromStdString(*kept).split(QLatin1Char(','));
        if (parts.size() == 4) {
            fitOnScreen(QSize(parts[2].toInt(), parts[3].toInt()),
                        QPoint(parts[0].toInt(), parts[1].toInt()));
        }
    }
    // The splitter gets its width before its parts, also before the first show.
    layout()->activate();
    layout()->setGeometry(rect());
    // The splitter sits inside panel_'s own layout, so that layout is given its geometry too
    // before the sizes are set.
    panel_->layout()->setGeometry(panel_->rect());
    // Negative parts become 0, and any zero rejects the pair, so a collapsed or damaged entry
    // leaves the 200/600 default.
    if (const auto kept = preferences_->value("Splitter")) {
        QList<int> sizes;
        for (const QString& part : QString::fromStdString(*kept).split(QLatin1Char(','))) {
            sizes << std::max(0, part.toInt());
        }
        if (sizes.size() == 2 && sizes[0] > 0 && sizes[1] > 0) splitter_->setSizes(sizes);
    }
    // Applied after the normal size and place have been set, so un-maximizing goes back to them.
    if (preferences_->value("Maximized") == "1")
        setWindowState(windowState() | Qt::WindowMaximized);
}

void MainWindow::keepWindowState() {
    if (!preferences_) return;
    const bool maximized = isMaximized();
    // When maximized, normalGeometry() is the un-maximized rectangle, so the full-screen size is
    // never kept as the normal one; pos() and size() are what move() and resize() take back in
    // fitOnScreen.
    const QRect place = maximized ? normalGeometry() : QRect(pos(), size());
    std::vector<std::pair<std::string, std::string>> values{
        {"Geometry", QStringLiteral("%1,%2,%3,%4")
                         .arg(place.x())
                         .arg(place.y())
                         .arg(place.width())
                         .arg(place.height())
                         .toStdString()},
        {"Maximized", maximized ? "1" : "0"}};
    const QList<int> sizes = splitter_->sizes();
    // Written only as exactly two sizes, matching the two-value check when it is read back.
    if (sizes.size() == 2) {
        values.emplace_back("Splitter",
                            QStringLiteral("%1,%2").arg(sizes[0]).arg(sizes[1]).toStdString());
    }
    // One write of the store, not one per value.
    preferences_->setValues(values);
}

// Every hide writes the state, closing included, so Quit and Escape both keep it.
void MainWindow::hideEvent(QHideEvent* event) {
    keepWindowState();
    QDialog::hideEvent(event);
}

// Creates and connects every control; layOut at the end needs all of them to exist.
void MainWindow::buildControls() {
    banner_ = new MainBanner(this);
    banner_->setObjectName(QStringLiteral("banner"));
    connect(banner_, &MainBanner::devicesClicked, this, &MainWindow::openDevicesDialog);
    connect(banner_, &MainBanner::logsClicked, this, &MainWindow::openLogsDialog);
    connect(banner_, &MainBanner::helpClicked, this, &MainWindow::openHelp);
    connect(banner_, &MainBanner::aboutClicked, this, &MainWindow::showAbout);

    scanPicture_ = new QLabel(this);
    scanPicture_->setPixmap(QIcon(QStringLiteral(":/icons/scan.svg")).pixmap(32, 32));
    scanTitle_ = new QLabel(tr("Scan"), this);
    // Sizes follow the platform's font, so HiDPI and large-text desktops fit.
    QFont title = font();
    title.setPointSizeF(title.pointSizeF() * 1.8);
    scanTitle_->setFont(title);

    deviceLabel_ = new QLabel(tr("Selected Device:"), this);
    QFont device = font();
    device.setBold(true);
    deviceLabel_->setFont(device);
    deviceSelector_ = new QComboBox(this);
    deviceSelector_->setObjectName(QStringLiteral("deviceCombo"));
    deviceSelector_->setInsertPolicy(QComboBox::InsertAlphabetically);
    // Only a choice made by the user clears the tree's selection, so no leaf stays marked as
    // chosen for a device picked by hand; this also happens when the same device is chosen again.
    connect(deviceSelector_, &QComboBox::activated, this, [this] {
        tree_->clearSelection();
        tree_->setCurrentItem(nullptr);
    });
    // Also fires on changes made in code, by setDeviceNames and selectDevice; refilling_ makes
    // deviceChanged skip the ones caused by a refill.
    connect(deviceSelector_, &QComboBox::currentTextChanged, this, &MainWindow::deviceChanged);

    resultsLabel_ = new QLabel(kResultsCaption, this);

    searchLink_ = new QLabel(tr("Search:"), this);
    QFont link = font();
    link.setUnderline(true);
    searchLink_->setFont(link);
    searchLink_->setForegroundRole(QPalette::Link);
    searchLink_->setCursor(Qt::PointingHandCursor);
    // A left-button release on the label is handled in eventFilter as a search.
    searchLink_->installEventFilter(this);
    searchBox_ = new QLineEdit(this);
    searchBox_->setObjectName(QStringLiteral("searchEdit"));
    searchBox_->setFixedWidth(150);
    searchBox_->setClearButtonEnabled(true);
    searchNote_ = new QLabel(this);
    searchNote_->setObjectName(QStringLiteral("searchNote"));
    filterCheck_ = new QCheckBox(tr("Only matching"), this);
    filterCheck_->setObjectName(QStringLiteral("filterCheck"));
    filterCheck_->setToolTip(tr("Show only the rows whose name or value holds the search text"));
    // Toggling hides or shows rows at once from the current text, without a new search.
    connect(filterCheck_, &QCheckBox::toggled, this, &MainWindow::applyFilter);

    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName(QStringLiteral("splitter"));
    splitter_->setChildrenCollapsible(false);
    tree_ = new QTreeWidget(splitter_);
    tree_->setObjectName(QStringLiteral("operationsTree"));
    tree_->setHeaderLabel(tr("Operations"));
    tree_->setIconSize(QSize(16, 16));
    // The filter sits on the viewport, which receives the tree's mouse events, so that eventFilter
    // can run the entry on release.
    tree_->viewport()->installEventFilter(this);
    connect(tree_, &QTreeWidget::itemSelectionChanged, this, &MainWindow::enforceLeafSelection);

    resultsView_ = new ResultsView(splitter_);
    resultsView_->setObjectName(QStringLiteral("resultsView"));
    // The model wraps app_.results(), the same store that WaitDialog's row counter and the history
    // keeper read.
    resultsModel_ = new ResultsModel(app_.results(), this);
    resultsView_->setModel(resultsModel_);
    connect(resultsView_, &QAbstractItemView::doubleClicked, this,
            &MainWindow::openParameterEditor);
    resultsView_->horizontalHeader()->setSectionsClickable(true);
    // Header clicks go to sortByColumn's three-step cycle; the model does the sorting.
    connect(resultsView_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &MainWindow::sortByColumn);
    splitter_->addWidget(tree_);
    splitter_->addWidget(resultsView_);
    splitter_->setStretchFactor(1, 1);
    // Starting sizes; restoreWindowState replaces them with kept ones. Stretch factor 1 gives any
    // extra width to the list.
    splitter_->setSizes({200, 600});

    outcomeLine_ = new QLabel(this);
    outcomeLine_->setObjectName(QStringLiteral("outcomeLine"));
    // Plain text, so names or faults holding '<' are never read as rich text.
    outcomeLine_->setTextFormat(Qt::PlainText);
    // Cut to the room it gets, never widening the window.
    outcomeLine_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    exportButton_ = new QPushButton(tr("Export Results"), this);
    printButton_ = new QPushButton(tr("Print Results"), this);
    exportButton_->setObjectName(QStringLiteral("exportButton"));
    printButton_->setObjectName(QStringLiteral("printButton"));
    for (QPushButton* button : {exportButton_, printButton_}) {
        // Enter belongs to the search, never to a button.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(exportButton_, &QPushButton::clicked, this, &MainWindow::exportResults);
    connect(printButton_, &QPushButton::clicked, this, &MainWindow::printResults);

    statusBar_ = new QStatusBar(this);
    statusBar_->setObjectName(QStringLiteral("statusBar"));
    statusBar_->setSizeGripEnabled(false);
    statusDevice_ = new QLabel(statusBar_);
    statusDevice_->setObjectName(QStringLiteral("statusDevice"));
    statusBar_->addWidget(statusDevice_);
    statusOutcome_ = new QLabel(statusBar_);
    statusOutcome_->setObjectName(QStringLiteral("statusOutcome"));
    statusOutcome_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Stretch 1 with the Ignored policy lets the outcome take whatever width is left and shrink
    // below its text.
    statusBar_->addWidget(statusOutcome_, 1);
    layOut();
}

// The banner on top; under it the panel (title, device, the list's caption
// and search, the tree and the list, the outcome and the buttons), then the
// status bar. Laid out, not placed: fonts, HiDPI and small screens fit.
void MainWindow::layOut() {
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(scanPicture_);
    titleRow->addWidget(scanTitle_);
    titleRow->addStretch(1);
    auto* deviceRow = new QHBoxLayout;
    deviceRow->addSpacing(40);
    deviceRow->addWidget(deviceLabel_);
    deviceRow->addWidget(deviceSelector_);
    deviceSelector_->setMinimumWidth(200);
    deviceRow->addStretch(1);
    auto* captionRow = new QHBoxLayout;
    captionRow->addWidget(resultsLabel_, 1);
    captionRow->addWidget(searchNote_);
    captionRow->addWidget(searchLink_);
    captionRow->addWidget(searchBox_);
    captionRow->addWidget(filterCheck_);

    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("panel"));
    auto* panelLayout = new QVBoxLayout(panel_);
    panelLayout->setContentsMargins(14, 8, 10, 0);
    panelLayout->addLayout(titleRow);
    panelLayout->addLayout(deviceRow);
    panelLayout->addSpacing(8);
    panelLayout->addLayout(captionRow);
    panelLayout->addWidget(splitter_, 1);

    buttonBand_ = new QWidget(this);
    buttonBand_->setObjectName(QStringLiteral("buttonBand"));
    auto* bandLayout = new QHBoxLayout(buttonBand_);
    bandLayout->setContentsMargins(14, 8, 10, 8);
    bandLayout->addWidget(outcomeLine_, 1);
    bandLayout->addWidget(exportButton_);
    bandLayout->addWidget(printButton_);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The menu bar is placed above the banner, outside the zero margins.
    outer->setMenuBar(buildMenuBar());
    outer->addWidget(banner_);
    auto* framed = new QVBoxLayout;
    // No right margin: the panel and button band run to the window's edge, where paintEvent's
    // rounded shape carries on past it.
    framed->setContentsMargins(kPanelLeft, 0, 0, kPanelMargin);
    framed->setSpacing(0);
    framed->addWidget(panel_, 1);
    framed->addWidget(buttonBand_);
    outer->addLayout(framed, 1);
    outer->addWidget(statusBar_);
}

QMenuBar* MainWindow::buildMenuBar() {
    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("menuBar"));
    // Each action is also added to the window itself so its shortcut works with the focus
    // anywhere; slot is generic so both member pointers and lambdas can be connected.
    const auto add = [this](QMenu* menu, const QString& text, const QKeySequence& keys, auto slot) {
        QAction* action = menu->addAction(text);
        action->setShortcut(keys);
        // Shortcuts work wherever the focus is in this window.
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    QMenu* file = bar->addMenu(tr("&File"));
    add(file, tr("&Export Results..."), QKeySequence(Qt::CTRL | Qt::Key_E),
        &MainWindow::exportResults);
    add(file, tr("&Print Results..."), QKeySequence::Print, &MainWindow::printResults);
    file->addSeparator();
    // Quit calls close(), which passes through hideEvent and so keeps the window state.
    add(file, tr("&Quit"), QKeySequence::Quit, &QWidget::close);

    QMenu* device = bar->addMenu(tr("&Device"));
    add(device, tr("&Devices..."), QKeySequence(), &MainWindow::openDevicesDialog);
    // Shown once there is a table of devices heard to open.
    heardDevicesAction_ = add(device, tr("Devices &Heard..."), QKeySequence(), [this] {
        if (heardDevicesHook_) heardDevicesHook_();
    });
    // Visibility follows the hook present now; setHeardDevicesHook updates it when a hook comes
    // later.
    heardDevicesAction_->setVisible(static_cast<bool>(heardDevicesHook_));
    add(device, tr("&Logs..."), QKeySequence(Qt::CTRL | Qt::Key_L), &MainWindow::openLogsDialog);

    // The tree's entries, so every operation is reachable from the keyboard.
    operationsMenu_ = bar->addMenu(tr("&Operations"));
    // Rebuilt each time the menu opens, so categories replaced by setCategories appear and actions
    // pointing at deleted leaves are dropped. The first fill runs from buildMenuBar inside
    // buildControls, before buildTree has made the roots.
    connect(operationsMenu_, &QMenu::aboutToShow, this, &MainWindow::fillOperationsMenu);
    fillOperationsMenu();

    QMenu* view = bar->addMenu(tr("&View"));
    add(view, tr("&Run Again"), QKeySequence::Refresh, &MainWindow::runCurrentEntry);
    add(view, tr("&Find"), QKeySequence::Find, &MainWindow::focusSearch);
    view->addSeparator();
    add(view, tr("&Device Order"), QKeySequence(), &MainWindow::showDeviceOrder);

    QMenu* help = bar->addMenu(tr("&Help"));
    add(help, tr("Halyard &Help"), QKeySequence::HelpContents, &MainWindow::openHelp);
    help->addSeparator();
    add(help, tr("&About Halyard"), QKeySequence(), &MainWindow::showAbout);
    return bar;
}

void MainWindow::fillOperationsMenu() {
    // Removes the previous branches and their actions before building new ones.
    operationsMenu_->clear();
    for (QTreeWidgetItem* root : {parametersRoot_, statisticsRoot_, actionsRoot_}) {
        if (!root) continue;
        QMenu* branch = operationsMenu_->addMenu(root->icon(0), root->text(0));
        for (int i = 0; i < root->childCount(); ++i) {
            QTreeWidgetItem* leaf = root->child(i);
            QAction* action = branch->addAction(leaf->text(0));
            // Takes the same path as a click on the leaf: it is made current, then run through
            // handleTreeClick.
            connect(action, &QAction::triggered, this, [this, leaf] {
                tree_->setCurrentItem(leaf);
                handleTreeClick(leaf);
            });
        }
    }
}

void MainWindow::focusSearch() {
    searchBox_->setFocus();
    // Selecting the old text lets new typing replace the last search.
    searchBox_->selectAll();
}

// The roots appear in the order parameters, statistics, actions, which fillOperationsMenu follows
// too. The parameters root is left empty here and filled by setCategories; statistics gets the two
// fixed entries, then one leaf per StatisticsViews() name.
void MainWindow::buildTree() {
    parametersRoot_ = new QTreeWidgetItem(tree_, QStringList{kParametersRoot});
    parametersRoot_->setIcon(0, QIcon(QStringLiteral(":/icons/parameters.svg")));
    statisticsRoot_ = new QTreeWidgetItem(tree_, QStringList{kStatisticsRoot});
    statisticsRoot_->setIcon(0, QIcon(QStringLiteral(":/icons/statistics.svg")));
    actionsRoot_ = new QTreeWidgetItem(tree_, QStringList{kActionsRoot});
    actionsRoot_->setIcon(0, QIcon(QStringLiteral(":/icons/actions.svg")));

    AddChild(statisticsRoot_, kPingStatistics);
    AddChild(statisticsRoot_, kTraceRoute);
    for (const auto& view : StatisticsViews()) {
        AddChild(statisticsRoot_, QString::fromUtf8(view.name));
    }
    for (const QString& action : {kDownload, kUpload, kFactoryReset, kReboot, kSupportedMethods}) {
        AddChild(actionsRoot_, action);
    }
    statisticsRoot_->setExpanded(true);
    actionsRoot_->setExpanded(false);
}

void MainWindow::setCategories(const std::vector<Category>& categories) {
    // A highlighted parameter leaf is about to be deleted, so the pointer is dropped; otherwise
    // highlight() would later paint a deleted item.
    if (highlighted_ && highlighted_->parent() == parametersRoot_) highlighted_ = nullptr;
    qDeleteAll(parametersRoot_->takeChildren());
    categoryPaths_.clear();
    for (const auto& category : categories) {
        AddChild(parametersRoot_, QString::fromStdString(category.name));
        // Keyed by name: two categories with the same name give two leaves, but the later path
        // serves both.
        categoryPaths_[category.name] = category.path;
    }
    parametersRoot_->setExpanded(true);
}

// Names are sorted ignoring case; stable_sort keeps the given order of names that differ only in
// case. The entry chosen is select if present, otherwise the previous choice, otherwise the first,
// otherwise none (-1). With names {"beta", "Alpha"}, select empty and "beta" chosen before, the
// list becomes Alpha, beta and index 1 stays chosen. indexOf matches case.
void MainWindow::setDeviceNames(const std::vector<std::string>& names, const QString& select) {
    QStringList sorted;
    for (const auto& name : names) sorted << QString::fromStdString(name);
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    const QString before = selectedDeviceName();
    {
        // The refill is no switch of its own: only where it ends counts.
        refilling_ = true;
        deviceSelector_->clear();
        deviceSelector_->addItems(sorted);
        int index = sorted.indexOf(select);
        if (index < 0) index = sorted.indexOf(before);
        if (index < 0) index = sorted.isEmpty() ? -1 : 0;
        deviceSelector_->setCurrentIndex(index);
        refilling_ = false;
    }
    // Called once with the final choice; if it is the device already shown, the rows stay.
    deviceChanged(selectedDeviceName());
}

// Keeps rows, run and identity tied to the new name, so a selector showing it matches shownDevice_
// and deviceChanged does not clear the rows.
void MainWindow::deviceRenamed(const QString& from, const QString& to) {
    if (shownDevice_ == from) shownDevice_ = to;
    if (rowsDevice_ == from) rowsDevice_ = to;
    if (runDevice_ == from) runDevice_ = to;
}

// Another device chosen: the rows, and the read to repeat after a change,
// were the other device's and go, so nothing is sent to this one with them.
void MainWindow::deviceChanged(const QString& device) {
    // The title and identity are refreshed even for the same device; only a real switch clears the
    // rows and the read to repeat.
    if (refilling_) return;
    showDeviceInTitle(device);
    showIdentity();
    if (device == shownDevice_) return;
    shownDevice_ = device;
    lastRead_.reset();
    clearResults();
}

// True when no rows are shown, or they came from the selected device; otherwise it says which
// device to read first.
bool MainWindow::checkRowsDevice() {
    if (rowsDevice_.isEmpty() || rowsDevice_ == selectedDeviceName()) return true;
    MessageBoxes::information(this, tr("The rows shown were read from \"%1\", not from \"%2\". "
                                       "Read \"%2\" first, then change it.")
                                        .arg(rowsDevice_, selectedDeviceName()));
    return false;
}

QString MainWindow::selectedDeviceName() const { return deviceSelector_->currentText(); }

// The name must match exactly, case included; a changed index reaches deviceChanged through
// currentTextChanged.
bool MainWindow::selectDevice(const QString& name) {
    const int index =
        deviceSelector_->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index < 0) return false;
    deviceSelector_->setCurrentIndex(index);
    return true;
}

// Resets the rows' device, the incomplete flag and sorting (column -1, no clicks), so the next
// list starts unsorted in device order. The per-column directions in columnAscending_ are kept.
void MainWindow::clearResults() {
    if (searchNote_) searchNote_->clear();
    rowsDevice_.clear();
    rowsIncomplete_ = false;
    resultsLabel_->setText(kResultsCaption);
    setOutcome({});
    resultsModel_->clearResults();
    resultsView_->resetColumnWidths();
    sortColumn_ = -1;
    sortClicks_ = 0;
    resultsView_->setSortArrow(-1, true);
}

void MainWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The outcome is cut again now that outcomeLine_ has its real width; before showing, its width
    // can be far smaller.
    setOutcome(outcomeText_);
    if (startupChecked_) return;
    startupChecked_ = true;
    // Asked once, as soon as the window is up, to create the first device.
    if (deviceSelector_->count() == 0) {
        // Deferred with a zero timer so the devices dialog opens over the window once it is up,
        // not inside its show.
        QTimer::singleShot(0, this, &MainWindow::openDevicesDialog);
    }
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    setOutcome(outcomeText_);  // cut again to the new width
}

void MainWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The gradient fills from just under the banner down to the top of the status bar.
    const int top = banner_->geometry().bottom() + 1;
    const int cy = height() - statusBar_->height();
    QLinearGradient sky(0, top, 0, cy);
    sky.setColorAt(0.0, QColor(47, 111, 208));
    sky.setColorAt(1.0, QColor(11, 47, 115));
    painter.fillRect(QRect(0, top, width(), cy - top), sky);

    // The panel runs on past the right edge, so only its left corners show.
    // Its colours are the palette's, so a dark theme keeps every text readable.
    const QRect area = panel_->geometry().united(buttonBand_->geometry());
    // Twenty pixels wider than the panel and band, so the right corners fall outside the window.
    const QRectF panel(area.left(), area.top(), area.width() + 20, area.height());
    QPainterPath shape;
    shape.addRoundedRect(panel, 11, 11);
    painter.fillPath(shape, palette().color(QPalette::Base));
    painter.save();
    // The band is filled again in Window colour, clipped to its own rectangle widened the same 20
    // pixels; the shape keeps its rounded bottom-left corner.
    painter.setClipRect(buttonBand_->geometry().adjusted(0, 0, 20, 0));
    painter.fillPath(shape, palette().color(QPalette::Window));
    painter.restore();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // F5 always runs the current entry; Enter does so only when the tree has the focus and is
    // otherwise a search, which is why no button takes Enter as default.
    if (event->key() == Qt::Key_F5 || (enter && tree_->hasFocus())) {
        runCurrentEntry();
        return;
    }
    if (enter) {
        search();
        return;
    }
    if (event->matches(QKeySequence::Find)) {
        focusSearch();
        return;
    }
    // Escape would close the window, and with it the program: always asked
    // first, saying when results would be lost.
    if (event->key() == Qt::Key_Escape &&
        MessageBoxes::show(
            this, {QMessageBox::Question, tr("Halyard"),
                   resultsModel_->rowCount() > 0 ? kQuitQuestion : tr("Close Halyard?"),
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No}) != QMessageBox::Yes) {
        return;
    }
    // Anything not handled above, including a confirmed Escape, goes to QDialog, which closes the
    // window on Escape.
    QDialog::keyPressEvent(event);
}

// A null or branch item is ignored by handleTreeClick.
void MainWindow::runCurrentEntry() { handleTreeClick(tree_->currentItem()); }

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Acting on release, not press; the filter returns false for the tree so its own click
    // handling goes on, while the search link's click is consumed.
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            if (watched == searchLink_) {
                search();
                return true;
            }
            if (watched == tree_->viewport()) {
                const QPoint at = mouse->position().toPoint();
                QTreeWidgetItem* item = tree_->itemAt(at);
                // A click on a branch's expand arrow only opens or closes it.
                const bool onArrow =
                    item && item->childCount() > 0 && at.x() < tree_->visualItemRect(item).left();
                if (!onArrow) handleTreeClick(item);
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void MainWindow::enforceLeafSelection() {
    // Only leaves stay selected.
    const auto selected = tree_->selectedItems();
    // Moving onto a root, by mouse or keyboard, leaves nothing selected.
    if (!selected.isEmpty() && selected.first()->childCount() > 0) tree_->clearSelection();
}

// Only one entry is painted at a time; null just clears the old one.
void MainWindow::highlight(QTreeWidgetItem* item) {
    if (highlighted_) highlighted_->setBackground(0, QBrush());
    highlighted_ = item;
    if (highlighted_) highlighted_->setBackground(0, kHighlight);
}

// The rows shown stay until a run really starts: a dialog cancelled, a No,
// or a run refused at start leaves them as they were.
void MainWindow::handleTreeClick(QTreeWidgetItem* item) {
    // Ignored while a run is in progress. Only leaves under a root run: a null item, a branch, and
    // a root without children are all skipped.
    if (operationRunning_) return;
    if (!item || item->childCount() > 0 || !item->parent()) return;

    // Set only for this dispatch; startShowingRun consumes it when a run really starts, and it is
    // cleared afterwards, so a later run from another path is not taken for a new list.
    pendingHighlight_ = item;
    const QString text = item->text(0);
    QTreeWidgetItem* parent = item->parent();
    if (parent == parametersRoot_) {
        dispatchParameters(text);
    } else if (parent == statisticsRoot_) {
        dispatchStatistics(text);
    } else if (parent == actionsRoot_) {
        dispatchActions(text);
    }
    pendingHighlight_ = nullptr;
}

// Looks the leaf's text up in categoryPaths_ and rebuilds the Category from the stored name and
// path.
std::optional<Category> MainWindow::categoryNamed(const QString& text) const {
    const auto found = categoryPaths_.find(text.toStdString());
    if (found == categoryPaths_.end()) return std::nullopt;
    return Category{found->first, found->second};
}

void MainWindow::dispatchParameters(const QString& text) {
    // A name with no stored category runs nothing.
    if (const auto category = categoryNamed(text)) runOperation(MakeCategoryRequest(*category));
}

void MainWindow::dispatchStatistics(const QString& text) {
    if (text == kPingStatistics) {
        openOperationDialog(OperationDialog::Ping);
        return;
    }
    if (text == kTraceRoute) {
        openOperationDialog(OperationDialog::TraceRoute);
        return;
    }
    // MakeStatisticsRequest yields no request for a name it does not know, and then nothing runs.
    if (auto request = MakeStatisticsRequest(text.toStdString())) runOperation(*request);
}

void MainWindow::dispatchActions(const QString& text) {
    if (text == kDownload) {
        openOperationDialog(OperationDialog::Download);
    } else if (text == kUpload) {
        openOperationDialog(OperationDialog::Upload);
    } else if (text == kFactoryReset) {
        confirmAndRun(text, MakeFactoryResetRequest());
    } else if (text == kReboot) {
        confirmAndRun(text, MakeRebootRequest());
    } else if (text == kSupportedMethods) {
        runOperation(MakeRpcMethodsRequest());
    }
}

// The question names the action and the device it goes to: the selector may
// have been changed since the list was last looked at.
void MainWindow::confirmAndRun(const QString& action, const OperationRequest& request) {
    const QString text =
        kConfirmAction + QStringLiteral("\n\n%1: %2").arg(action, selectedDeviceName());
    // Only Yes runs; any other answer leaves the rows as they are.
    const auto answer = MessageBoxes::question(this, QStringLiteral("Halyard"), text);
    if (answer == QMessageBox::Yes) runOperation(request);
}

void MainWindow::openOperationDialog(OperationDialog dialog) {
    // Without a hook, nothing opens.
    if (operationDialogHook_) operationDialogHook_(dialog);
}

// A run from the tree starts a new list: the rows go, the entry is
// highlighted and the rows to come are this device's. A change made from the
// rows (a value, an instance) keeps them.
void MainWindow::startShowingRun(const OperationRequest& request) {
    // pendingHighlight_ is set only when the run came from a tree entry: then the old rows go, the
    // entry is highlighted and the rows are marked as the selected device's.
    if (pendingHighlight_) {
        clearResults();
        highlight(pendingHighlight_);
        pendingHighlight_ = nullptr;
        rowsDevice_ = selectedDeviceName();
    }
    resultsLabel_->setText(kResultsCaption);
    // A read decides whether the Notification column shows; other runs leave it.
    if (!request.parameterPath.empty() || !request.attributesPath.empty()) {
        resultsModel_->setShowsAttributes(!request.attributesPath.empty());
        lastRead_ = request;
    }
}

void MainWindow::runOperation(const OperationRequest& request) {
    // With a hook, no WaitDialog runs: the list starts at once and lastResult_ is a default
    // success.
    if (runOperationHook_) {
        startShowingRun(request);
        lastResult_ = RunResult{};
        lastResult_.kind = RunKind::Success;
        runOperationHook_(request);
        return;
    }
    // A second run while one is going, or no runner factory, does nothing.
    if (operationRunning_ || !runnerFactory_) return;
    // Said plainly, rather than as the empty settings' "Invalid ACS port".
    if (deviceSelector_->count() == 0) {
        MessageBoxes::information(this, kNoDevice);
        return;
    }
    // Set before the modal wait, so tree clicks and menu entries during the run are ignored; it is
    // cleared again further down.
    operationRunning_ = true;
    // A run stopped just now may still be sending its last reply or logging
    // its end; the new one empties both logs, so it starts only after that.
    RunnerReaper::instance().joinAll();
    // A fresh runner from the factory, with the device name taken as the run starts.
    WaitDialog wait(runnerFactory_(), request, selectedDeviceName().toStdString(), this);
    wait.setRowCounter([this] { return app_.results().rowCount(); });
    wait.setOpenLogs([this] { openLogsDialog(); });
    wait.setFitColumns([this] {
        resultsModel_->refresh();
        resultsView_->fitColumns();
    });
    bool started = false;
    // The lambda holds references to request and started; wait.run() returns before they go out of
    // scope, and the connection ends with wait. The list starts only on runStarted, so a run
    // refused at start leaves the rows alone.
    connect(&wait, &WaitDialog::runStarted, this, [this, &request, &started] {
        started = true;
        startShowingRun(request);
    });
    // Polling while the run goes shows rows as they come; the refresh after stopping catches the
    // last ones, and applyFilter hides rows again by the current search.
    resultsModel_->startPolling();
    wait.run();
    resultsModel_->stopPolling();
    resultsModel_->refresh();
    applyFilter();
    // Rows a stopped run left are kept, but must not pass for a whole read.
    if (wait.stopped() && resultsModel_->rowCount() > 0) {
        resultsLabel_->setText(kIncompleteCaption);
        rowsIncomplete_ = true;
    }
    const std::size_t rows = static_cast<std::size_t>(resultsModel_->rowCount());
    lastResult_ = wait.result();
    // The device and the identity this run reported are kept as a pair; deviceIdentity uses the
    // identity only while that device is selected.
    runDevice_ = selectedDeviceName();
    runIdentity_ = QString::fromStdString(lastResult_.deviceIdentity);
    if (history_) {
        history_->keep(request, lastResult_, app_.results(), app_.parameterTypes(), runDevice_,
                       deviceIdentity());
    }
    // A ping or trace route the device ran and failed ends as a failure,
    // told as one, never as "finished".
    const std::string state = lastResult_.kind == RunKind::Success && started
                                  ? DiagnosticsStateOf(app_.results())
                                  : std::string();
    setOutcome(QString::fromStdString(
        RunSummaryText(request, wait.result(), rows, wait.elapsedSeconds(), state)));
    showIdentity();
    // Cleared before the message boxes below, so the window is free again once they show.
    operationRunning_ = false;
    // A device that took the connection request and stayed silent: a stopped
    // run shows no message of its own, so this one says what happened.
    if (lastResult_.connectionProblem == ConnectionProblem::NoSession) {
        MessageBoxes::show(this, WaitDialog::ConnectionProblemBox(
                                     lastResult_.connectionProblem, selectedDeviceName(),
                                     QString::fromStdString(lastResult_.connectionAddress),
                                     lastResult_.timeLimitSeconds));
    }
    if (const std::string failed = DiagnosticsFailureText(request, state); !failed.empty()) {
        MessageBoxes::show(
            this, {QMessageBox::Warning, tr("Halyard"),
                   tr("%1\n\nDevice: %2").arg(QString::fromStdString(failed), selectedDeviceName()),
                   QMessageBox::Ok});
    }
}

// After a change, the kept read is repeated to show the new values. The repeat has no
// pendingHighlight_, so the highlight and rows' device stay, and the outcome line is set back to
// the change's outcome. With a hook, only the change is passed on.
void MainWindow::runAndReadAgain(const OperationRequest& request) {
    if (runOperationHook_) {
        runOperationHook_(request);
        return;
    }
    runOperation(request);
    if (lastResult_.kind != RunKind::Success || !lastRead_) return;
    const QString changed = outcomeText_;
    const OperationRequest read = *lastRead_;
    resultsModel_->clearResults();
    rowsIncomplete_ = false;
    runOperation(read);
    setOutcome(changed);
}

void MainWindow::setHistoryKeeper(HistoryKeeper* keeper) {
    history_ = keeper;
    // Every warning from the keeper is shown as a warning box over this window.
    connect(keeper, &HistoryKeeper::warning, this, [this](const QString& message) {
        MessageBoxes::show(
            this, {QMessageBox::Warning, QStringLiteral("Halyard"), message, QMessageBox::Ok});
    });
}

void MainWindow::compareWithEarlier() {
    if (!canCompare()) return;
    // Flushed first so the file holds the latest run before the dialog reads it; the comparison is
    // by identity and device name at the path of the last read.
    history_->flush();
    CompareDialog dialog(history_->file(),
                         {deviceIdentity().toStdString(), selectedDeviceName().toStdString()},
                         KeptPath(*lastRead_), this);
    CompareDialog::Modal::exec(dialog);
}

void MainWindow::readWithAttributes(QTreeWidgetItem* category) {
    // The same guards as a tree click, limited to parameter leaves, and the same pendingHighlight_
    // bracket, so the read starts a new list.
    if (operationRunning_ || !category || category->parent() != parametersRoot_) return;
    const auto found = categoryNamed(category->text(0));
    if (!found) return;
    pendingHighlight_ = category;
    runOperation(MakeReadWithAttributesRequest(*found));
    pendingHighlight_ = nullptr;
}

std::vector<std::pair<QString, QString>> MainWindow::selectedWritableRows() const {
    std::vector<std::pair<QString, QString>> rows;
    // Name/value pairs in the view's selected-row order.
    for (const int row : resultsView_->selectedRows()) {
        const QModelIndex name = resultsModel_->index(row, 0);
        if (name.data(Qt::DecorationRole).isNull()) continue;  // not writable
        const QString text = name.data().toString();
        if (text.endsWith(QLatin1Char('.'))) continue;  // an object has no value
        rows.emplace_back(text, resultsModel_->index(row, 1).data().toString());
    }
    return rows;
}

void MainWindow::setOutcome(const QString& text) {
    // outcomeText_ always keeps the whole text, so showEvent and resizeEvent can cut it again for
    // a new width.
    outcomeText_ = text;
    // A long fault or name is cut in the middle on screen and whole in the tooltip.
    const QString shown =
        outcomeLine_->fontMetrics().elidedText(text, Qt::ElideMiddle, outcomeLine_->width());
    outcomeLine_->setText(shown);
    QStringList tip;
    if (shown != text) tip << text;
    // Which device the rows are from, so they are never taken for another's.
    if (!text.isEmpty() && !runIdentity_.isEmpty()) {
        tip << tr("Device identity: %1").arg(runIdentity_);
    }
    outcomeLine_->setToolTip(tip.join(QLatin1Char('\n')));
    if (statusOutcome_) {
        // The status bar shows the cut text, cut to outcomeLine_'s width, with the same tooltip.
        statusOutcome_->setText(text.isEmpty() ? QString() : tr("Last outcome: %1").arg(shown));
        statusOutcome_->setToolTip(outcomeLine_->toolTip());
    }
}

QString MainWindow::outcomeText() const { return outcomeText_; }

// Empty with no device selected; the last run's identity is used only for its own device,
// otherwise identityLookup_, or empty without it.
QString MainWindow::deviceIdentity() const {
    const QString device = selectedDeviceName();
    if (device.isEmpty()) return {};
    if (device == runDevice_ && !runIdentity_.isEmpty()) return runIdentity_;
    return identityLookup_ ? identityLookup_(device) : QString();
}

void MainWindow::refreshDeviceIdentity() { showIdentity(); }

void MainWindow::setHeardDevicesHook(Hook hook) {
    // Shows or hides the menu entry to match whether a hook is set.
    heardDevicesHook_ = std::move(hook);
    if (heardDevicesAction_) heardDevicesAction_->setVisible(static_cast<bool>(heardDevicesHook_));
}

void MainWindow::showIdentity() {
    const QString identity = deviceIdentity();
    QString tip;
    if (!selectedDeviceName().isEmpty()) {
        tip = identity.isEmpty()
                  ? tr("Device identity: not pinned yet; the next run pins the device that "
                       "answers.")
                  : tr("Device identity: %1").arg(identity);
    }
    deviceLabel_->setToolTip(tip);
    deviceSelector_->setToolTip(tip);
    if (statusDevice_) {
        const QString device = selectedDeviceName();
        const QString address =
            device.isEmpty() || !addressLookup_ ? QString() : addressLookup_(device);
        // For example "Device: lab1 (id) at address": the identity and address parts appear only
        // when known.
        QString text = device.isEmpty()     ? tr("No device")
                       : identity.isEmpty() ? tr("Device: %1").arg(device)
                                            : tr("Device: %1 (%2)").arg(device, identity);
        if (!address.isEmpty()) text = tr("%1 at %2").arg(text, address);
        statusDevice_->setText(text);
    }
}

void MainWindow::showDeviceInTitle(const QString& device) {
    // The device name comes first, then an em dash and the program's title.
    setWindowTitle(device.isEmpty() ? kProgramTitle
                                    : device + QStringLiteral(" \u2014 ") + kProgramTitle);
}

// Enter or a click on "Search:": the first row from the top whose name or
// value holds the text; Enter again with the same text finds the next one.
// The text stays in the box; "Not found" says when nothing holds it, and
// "Only matching" hides the other rows.
void MainWindow::search() {
    // Lower-cased, and lastSearch_ keeps it that way, so repeated searches compare equal whatever
    // the case typed.
    const QString needle = searchBox_->text().trimmed().toLower();
    QItemSelectionModel* selection = resultsView_->selectionModel();
    searchNote_->clear();
    // Filtering first, so findRow skips rows the filter hides.
    applyFilter();
    if (!needle.isEmpty() && resultsModel_->rowCount() > 0) {
        const QModelIndex current = selection->currentIndex();
        // Same text and a current row: the search starts after it. If rows 3 and 7 match and row 3
        // is current, it starts at 4 and finds 7; the next Enter starts at 8 and wraps round to 3.
        const bool again = needle == lastSearch_ && current.isValid();
        const int row = findRow(needle, again ? current.row() + 1 : 0);
        selection->clearSelection();
        // Forgotten on a miss, so the next search starts from the top.
        lastSearch_ = row >= 0 ? needle : QString();
        if (row >= 0) {
            const QModelIndex index = resultsModel_->index(row, 0);
            selection->setCurrentIndex(
                index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            resultsView_->scrollTo(index);
        } else {
            searchNote_->setText(tr("Not found"));
        }
    } else if (!needle.isEmpty()) {
        searchNote_->setText(tr("Not found"));
    }
    resultsView_->setFocus();
}

// Every column the model has is checked, ignoring case.
bool MainWindow::rowMatches(int row, const QString& needle) const {
    for (int column = 0; column < resultsModel_->columnCount(); ++column) {
        const QString text = resultsModel_->index(row, column).data().toString();
        if (text.contains(needle, Qt::CaseInsensitive)) return true;
    }
    return false;
}

void MainWindow::applyFilter() {
    const QString needle = searchBox_->text().trimmed();
    // The filter works only with the box checked and text present; otherwise every row is shown.
    const bool filter = filterCheck_->isChecked() && !needle.isEmpty();
    const int rows = resultsModel_->rowCount();
    // Updates are off during the loop, so the view repaints once at the end.
    resultsView_->setUpdatesEnabled(false);
    for (int row = 0; row < rows; ++row) {
        resultsView_->setRowHidden(row, filter && !rowMatches(row, needle));
    }
    resultsView_->setUpdatesEnabled(true);
}

// The first row from `from` on, round to the top, whose name or value holds
// `needle` (lower case) ignoring case; -1 when none does.
int MainWindow::findRow(const QString& needle, int from) const {
    const int rows = resultsModel_->rowCount();
    for (int step = 0; step < rows; ++step) {
        // The modulo wraps round to the top, so from may equal rows (one past the last row). With
        // no rows the loop never runs and -1 comes back.
        const int row = (from + step) % rows;
        if (resultsView_->isRowHidden(row)) continue;
        if (rowMatches(row, needle)) return row;
    }
    return -1;
}

bool MainWindow::sortAscending(int column) const {
    // A column outside the kept directions counts as ascending.
    return column < 0 || column >= static_cast<int>(columnAscending_.size())
               ? true
               : columnAscending_[static_cast<std::size_t>(column)];
}

// The clicks cycle: a new column sorts in its kept direction, a second click flips and keeps that
// direction, a third returns to device order. With column 1 ascending: click, ascending; click,
// descending; click, device order; a fourth click then starts again descending, since the flip was
// kept.
void MainWindow::sortByColumn(int column) {
    if (column < 0 || column >= static_cast<int>(columnAscending_.size())) return;
    bool& ascending = columnAscending_[static_cast<std::size_t>(column)];
    if (column != sortColumn_) {
        sortColumn_ = column;
        sortClicks_ = 1;
    } else if (++sortClicks_ == 2) {
        ascending = !ascending;
    } else {
        showDeviceOrder();
        return;
    }
    // A wait cursor for the length of the model's sort.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    resultsModel_->sortResults(sortColumn_, ascending);
    QApplication::restoreOverrideCursor();
    applyFilter();
    resultsView_->setSortArrow(sortColumn_, ascending);
}

void MainWindow::showDeviceOrder() {
    // Sorting is reset, so the next header click starts a fresh cycle.
    sortColumn_ = -1;
    sortClicks_ = 0;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    resultsModel_->showDeviceOrder();
    QApplication::restoreOverrideCursor();
    applyFilter();
    resultsView_->setSortArrow(-1, true);
}

void MainWindow::openParameterEditor() {
    const int row = resultsView_->selectedRow();
    // Nothing opens without a selected row or a hook, or when the rows came from another device
    // than the one selected.
    if (row < 0 || !parameterEditorHook_ || !checkRowsDevice()) return;
    parameterEditorHook_(row);
}

void MainWindow::openDevicesDialog() {
    if (devicesDialogHook_) devicesDialogHook_();
}

void MainWindow::openLogsDialog() {
    // A hook replaces the built-in logs dialog.
    if (logsDialogHook_) {
        logsDialogHook_();
        return;
    }
    LogsDialog::run(app_.logs().connectionLogPath(), app_.logs().operationLogPath(), this);
}

// Without a browser the page is still on disk: said, with where it is, as
// Print says when there is no printer.
void MainWindow::openHelp() {
    // When the help cannot be opened, it is written to the default folder; an empty URL means that
    // failed, and the box says so.
    if (HelpFile::open()) return;
    const QUrl page = HelpFile::materialize(HelpFile::defaultFolder());
    MessageBoxes::show(
        this, {QMessageBox::Warning, tr("Halyard"),
               page.isEmpty()
                   ? tr("The help page could not be written to %1.").arg(HelpFile::defaultFolder())
                   : tr("No browser could be started to show the help. The page is %1; open it "
                        "with any browser.")
                         .arg(page.toLocalFile()),
               QMessageBox::Ok});
}

void MainWindow::showAbout() {
    // Modal; it returns once the dialog closes.
    AboutDialog about(HalyardApplication::versionText(), this);
    about.exec();
}

namespace {

// A device or operation name as part of a file name: no folder separators,
// no control characters, no leading dot.
QString FileNamePart(const QString& text) {
    // Slashes, backslashes and control characters become '_', leading dots go, then surrounding
    // spaces. "../lab/a" becomes ".._lab_a", then "_lab_a".
    QString part;
    for (const QChar c : text) {
        part += (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20)
                    ? QLatin1Char('_')
                    : c;
    }
    while (part.startsWith(QLatin1Char('.'))) part.remove(0, 1);
    return part.trimmed();
}

}  // namespace

QString MainWindow::suggestedExportFile() const {
    QStringList parts;
    for (const QString& text :
         {selectedDeviceName(), highlighted_ ? highlighted_->text(0) : QString()}) {
        // Empty parts are left out; with device "lab1" and the highlighted entry "Reboot" the name
        // is "lab1-Reboot.csv".
        if (const QString part = FileNamePart(text); !part.isEmpty()) parts << part;
    }
    // The rows of a stopped run say so in the file's name too.
    if (rowsIncomplete_) parts << QStringLiteral("incomplete");
    const QString name =
        (parts.isEmpty() ? QStringLiteral("results") : parts.join(QLatin1Char('-'))) +
        QStringLiteral(".csv");
    QString folder;
    if (preferences_)
        folder = QString::fromStdString(preferences_->value("ExportFolder").value_or(""));
    // The kept folder is used only while it is still a directory; otherwise the home folder is.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
    return QDir(folder).filePath(name);
}

void MainWindow::exportResults() {
    QString written;
    const auto outcome =
        ResultsExporter::run(this, *resultsModel_, suggestedExportFile(), &written);
    // The folder is kept only when a file was really written, so a cancel leaves the old one.
    if (outcome == ResultsExporter::Outcome::Written && preferences_) {
        preferences_->setValue("ExportFolder", QFileInfo(written).absolutePath().toStdString());
    }
}

void MainWindow::printResults() {
    // The device the rows were read from, falling back to the selection when no rows are tied to
    // one.
    const QString device = rowsDevice_.isEmpty() ? selectedDeviceName() : rowsDevice_;
    ReportPrinter::run(
        this, *resultsModel_, device, highlighted_ ? highlighted_->text(0) : QString(),
        rowsIncomplete_ ? tr("Incomplete: the session was stopped before it finished") : QString());
}

void MainWindow::bringToFront() {
    // showNormal also brings the window back from minimized or maximized before it is raised and
    // activated.
    showNormal();
    raise();
    activateWindow();
}

}  // namespace halyard
