#include "gui/main/MainWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

#include "gui/common/MessageBoxes.h"
#include "gui/common/Resources.h"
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
#include "session/LocalAddress.h"

namespace halyard {

namespace {

const QString kResultsCaption =
    QStringLiteral("Device results (select operation and double click results for details):");
const QString kIncompleteCaption =
    QStringLiteral("Device results (incomplete: the session was stopped before it finished):");

const QString kParametersRoot = QStringLiteral("Get/Set Parameters");
const QString kStatisticsRoot = QStringLiteral("View Statistics");
const QString kActionsRoot = QStringLiteral("Perform Actions");
const QString kPingStatistics = QStringLiteral("Ping Statistics");
const QString kDownload = QStringLiteral("Download To Device");
const QString kUpload = QStringLiteral("Upload From Device");
const QString kFactoryReset = QStringLiteral("Factory Reset");
const QString kReboot = QStringLiteral("Reboot");
const QString kConfirmAction =
    QStringLiteral("Are you sure you want to perform the selected action?");

const QString kQuitQuestion = QStringLiteral("Close Halyard? The results shown will be lost.");

const QString kNoDevice =
    QStringLiteral("No device is set up yet. Press Devices to add one, then choose the operation.");

const QColor kHighlight(204, 224, 255);
constexpr int kPanelLeft = 18;
constexpr int kPanelMargin = 18;
constexpr int kButtonBand = 50;

QTreeWidgetItem* AddChild(QTreeWidgetItem* parent, const QString& text) {
    auto* item = new QTreeWidgetItem(parent, QStringList{text});
    item->setIcon(0, QIcon(QStringLiteral(":/icons/leaf.svg")));
    return item;
}

}  // namespace

MainWindow::MainWindow(HalyardApplication& app, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      app_(app) {
    EnsureResources();
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Corvane Halyard"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));
    setMinimumSize(800, 600);
    buildControls();
    buildTree();
    setCategories(DefaultCategories());
    localAddress_ = FindLocalAddress();
    resize(980, 700);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildControls() {
    banner_ = new MainBanner(this);
    banner_->setObjectName(QStringLiteral("banner"));
    connect(banner_, &MainBanner::devicesClicked, this, &MainWindow::openDevicesDialog);
    connect(banner_, &MainBanner::logsClicked, this, &MainWindow::openLogsDialog);
    connect(banner_, &MainBanner::helpClicked, this, &MainWindow::openHelp);
    connect(banner_, &MainBanner::aboutClicked, this, &MainWindow::showAbout);

    scanPicture_ = new QLabel(this);
    scanPicture_->setPixmap(QIcon(QStringLiteral(":/icons/scan.svg")).pixmap(32, 32));
    scanTitle_ = new QLabel(QStringLiteral("Scan"), this);
    QFont title(QStringLiteral("Arial"));
    title.setPixelSize(24);
    scanTitle_->setFont(title);

    deviceLabel_ = new QLabel(QStringLiteral("Selected Device:"), this);
    QFont device(QStringLiteral("Arial"));
    device.setPixelSize(15);
    device.setBold(true);
    deviceLabel_->setFont(device);
    deviceSelector_ = new QComboBox(this);
    deviceSelector_->setObjectName(QStringLiteral("deviceCombo"));
    deviceSelector_->setInsertPolicy(QComboBox::InsertAlphabetically);
    connect(deviceSelector_, &QComboBox::activated, this, [this] {
        tree_->clearSelection();
        tree_->setCurrentItem(nullptr);
    });

    resultsLabel_ = new QLabel(kResultsCaption, this);

    searchLink_ = new QLabel(QStringLiteral("Search:"), this);
    QFont link(QStringLiteral("Arial"));
    link.setPixelSize(14);
    link.setUnderline(true);
    searchLink_->setFont(link);
    searchLink_->setStyleSheet(QStringLiteral("color: rgb(0,0,128);"));
    searchLink_->setCursor(Qt::PointingHandCursor);
    searchLink_->installEventFilter(this);
    searchBox_ = new QLineEdit(this);
    searchBox_->setObjectName(QStringLiteral("searchEdit"));
    searchBox_->setFixedWidth(150);

    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setChildrenCollapsible(false);
    tree_ = new QTreeWidget(splitter_);
    tree_->setObjectName(QStringLiteral("operationsTree"));
    tree_->setHeaderLabel(QStringLiteral("Operations"));
    tree_->setIconSize(QSize(16, 16));
    tree_->viewport()->installEventFilter(this);
    connect(tree_, &QTreeWidget::itemSelectionChanged, this, &MainWindow::enforceLeafSelection);

    resultsView_ = new ResultsView(splitter_);
    resultsView_->setObjectName(QStringLiteral("resultsView"));
    resultsModel_ = new ResultsModel(app_.results(), this);
    resultsView_->setModel(resultsModel_);
    connect(resultsView_, &QAbstractItemView::doubleClicked, this,
            &MainWindow::openParameterEditor);
    resultsView_->horizontalHeader()->setSectionsClickable(true);
    connect(resultsView_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &MainWindow::sortByColumn);
    splitter_->addWidget(tree_);
    splitter_->addWidget(resultsView_);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({200, 600});

    exportButton_ = new QPushButton(QStringLiteral("Export Results"), this);
    printButton_ = new QPushButton(QStringLiteral("Print Results"), this);
    exportButton_->setObjectName(QStringLiteral("exportButton"));
    printButton_->setObjectName(QStringLiteral("printButton"));
    for (QPushButton* button : {exportButton_, printButton_}) {
        // Enter belongs to the search, never to a button.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(exportButton_, &QPushButton::clicked, this, &MainWindow::exportResults);
    connect(printButton_, &QPushButton::clicked, this, &MainWindow::printResults);
}

void MainWindow::buildTree() {
    parametersRoot_ = new QTreeWidgetItem(tree_, QStringList{kParametersRoot});
    parametersRoot_->setIcon(0, QIcon(QStringLiteral(":/icons/parameters.svg")));
    statisticsRoot_ = new QTreeWidgetItem(tree_, QStringList{kStatisticsRoot});
    statisticsRoot_->setIcon(0, QIcon(QStringLiteral(":/icons/statistics.svg")));
    actionsRoot_ = new QTreeWidgetItem(tree_, QStringList{kActionsRoot});
    actionsRoot_->setIcon(0, QIcon(QStringLiteral(":/icons/actions.svg")));

    AddChild(statisticsRoot_, kPingStatistics);
    for (const auto& view : StatisticsViews()) {
        AddChild(statisticsRoot_, QString::fromUtf8(view.name));
    }
    for (const QString& action : {kDownload, kUpload, kFactoryReset, kReboot}) {
        AddChild(actionsRoot_, action);
    }
    statisticsRoot_->setExpanded(true);
    actionsRoot_->setExpanded(false);
}

void MainWindow::setCategories(const std::vector<Category>& categories) {
    if (highlighted_ && highlighted_->parent() == parametersRoot_) highlighted_ = nullptr;
    qDeleteAll(parametersRoot_->takeChildren());
    categoryPaths_.clear();
    for (const auto& category : categories) {
        AddChild(parametersRoot_, QString::fromStdString(category.name));
        categoryPaths_[category.name] = category.path;
    }
    parametersRoot_->setExpanded(true);
}

void MainWindow::setDeviceNames(const std::vector<std::string>& names) {
    QStringList sorted;
    for (const auto& name : names) sorted << QString::fromStdString(name);
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    deviceSelector_->clear();
    deviceSelector_->addItems(sorted);
    deviceSelector_->setCurrentIndex(sorted.isEmpty() ? -1 : 0);
}

QString MainWindow::selectedDeviceName() const { return deviceSelector_->currentText(); }

bool MainWindow::selectDevice(const QString& name) {
    const int index =
        deviceSelector_->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index < 0) return false;
    deviceSelector_->setCurrentIndex(index);
    return true;
}

void MainWindow::clearResults() {
    resultsModel_->clearResults();
    resultsView_->resetColumnWidths();
    resultsView_->setSortArrow(-1, sortAscending_);
}

void MainWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    placeControls();
    if (startupChecked_) return;
    startupChecked_ = true;
    // Asked once, as soon as the window is up, to create the first device.
    if (deviceSelector_->count() == 0) {
        QTimer::singleShot(0, this, &MainWindow::openDevicesDialog);
    }
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placeControls();
}

void MainWindow::placeControls() {
    const int cx = width();
    const int cy = height();
    banner_->setGeometry(0, 0, cx, MainBanner::kHeight);
    scanPicture_->setGeometry(32, 88, 32, 32);
    scanTitle_->setGeometry(72, 86, 420, 32);
    deviceLabel_->setGeometry(76, 124, deviceLabel_->sizeHint().width(), 22);
    deviceSelector_->setGeometry(deviceLabel_->geometry().right() + 10, 122, 200, 26);
    resultsLabel_->setGeometry(32, 166, 480, 18);
    const int boxTop = 162;
    searchBox_->setGeometry(cx - searchBox_->width() - 12, boxTop, searchBox_->width(), 22);
    const int linkWidth = searchLink_->sizeHint().width();
    searchLink_->setGeometry(searchBox_->x() - 6 - linkWidth, boxTop + 2, linkWidth, 18);
    splitter_->setGeometry(32, 187, cx - 42, cy - 270);
    exportButton_->setGeometry(cx - 265, cy - 55, 125, 25);
    printButton_->setGeometry(cx - 135, cy - 55, 125, 25);
    update();
}

void MainWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int cx = width();
    const int cy = height();
    QLinearGradient sky(0, MainBanner::kHeight, 0, cy);
    sky.setColorAt(0.0, QColor(47, 111, 208));
    sky.setColorAt(1.0, QColor(11, 47, 115));
    painter.fillRect(QRect(0, MainBanner::kHeight, cx, cy - MainBanner::kHeight), sky);

    // The white panel runs on past the right edge, so only its left corners show.
    const QRectF panel(kPanelLeft, MainBanner::kHeight, cx - kPanelLeft + 20,
                       cy - MainBanner::kHeight - kPanelMargin);
    QPainterPath shape;
    shape.addRoundedRect(panel, 11, 11);
    painter.fillPath(shape, Qt::white);
    painter.save();
    painter.setClipRect(
        QRectF(panel.left(), panel.bottom() - kButtonBand, panel.width(), kButtonBand));
    painter.fillPath(shape, QColor(239, 239, 239));
    painter.restore();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (event->key() == Qt::Key_F5 || (enter && tree_->hasFocus())) {
        runCurrentEntry();
        return;
    }
    if (enter) {
        search();
        return;
    }
    if (event->matches(QKeySequence::Find)) {
        searchBox_->setFocus();
        searchBox_->selectAll();
        return;
    }
    // Escape would close the window and lose the results shown: asked first.
    if (event->key() == Qt::Key_Escape && resultsModel_->rowCount() > 0 &&
        MessageBoxes::show(this, {QMessageBox::Question, QStringLiteral("Halyard"), kQuitQuestion,
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No}) !=
            QMessageBox::Yes) {
        return;
    }
    QDialog::keyPressEvent(event);
}

void MainWindow::runCurrentEntry() { handleTreeClick(tree_->currentItem()); }

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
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
    if (!selected.isEmpty() && selected.first()->childCount() > 0) tree_->clearSelection();
}

void MainWindow::highlight(QTreeWidgetItem* item) {
    if (highlighted_) highlighted_->setBackground(0, QBrush());
    highlighted_ = item;
    if (highlighted_) highlighted_->setBackground(0, kHighlight);
}

void MainWindow::handleTreeClick(QTreeWidgetItem* item) {
    if (operationRunning_) return;
    clearResults();
    if (!item || item->childCount() > 0 || !item->parent()) return;

    highlight(item);
    const QString text = item->text(0);
    QTreeWidgetItem* parent = item->parent();
    if (parent == parametersRoot_) {
        dispatchParameters(text);
    } else if (parent == statisticsRoot_) {
        dispatchStatistics(text);
    } else if (parent == actionsRoot_) {
        dispatchActions(text);
    }
}

void MainWindow::dispatchParameters(const QString& text) {
    const auto found = categoryPaths_.find(text.toStdString());
    if (found == categoryPaths_.end()) return;
    runOperation(MakeCategoryRequest(Category{found->first, found->second}));
}

void MainWindow::dispatchStatistics(const QString& text) {
    if (text == kPingStatistics) {
        openOperationDialog(OperationDialog::Ping);
        return;
    }
    if (auto request = MakeStatisticsRequest(text.toStdString())) runOperation(*request);
}

void MainWindow::dispatchActions(const QString& text) {
    if (text == kDownload) {
        openOperationDialog(OperationDialog::Download);
    } else if (text == kUpload) {
        openOperationDialog(OperationDialog::Upload);
    } else if (text == kFactoryReset) {
        confirmAndRun(MakeFactoryResetRequest());
    } else if (text == kReboot) {
        confirmAndRun(MakeRebootRequest());
    }
}

void MainWindow::confirmAndRun(const OperationRequest& request) {
    const auto answer = MessageBoxes::question(this, QStringLiteral("Halyard"), kConfirmAction);
    if (answer == QMessageBox::Yes) runOperation(request);
}

void MainWindow::openOperationDialog(OperationDialog dialog) {
    if (operationDialogHook_) operationDialogHook_(dialog);
}

void MainWindow::runOperation(const OperationRequest& request) {
    if (runOperationHook_) {
        runOperationHook_(request);
        return;
    }
    if (operationRunning_ || !runnerFactory_) return;
    // Said plainly, rather than as the empty settings' "Invalid ACS port".
    if (deviceSelector_->count() == 0) {
        MessageBoxes::information(this, kNoDevice);
        return;
    }
    operationRunning_ = true;
    // A run stopped just now may still be sending its last reply or logging
    // its end; the new one empties both logs, so it starts only after that.
    RunnerReaper::instance().joinAll();
    WaitDialog wait(runnerFactory_(), request, selectedDeviceName().toStdString(), this);
    wait.setFitColumns([this] {
        resultsModel_->refresh();
        resultsView_->fitColumns();
    });
    resultsLabel_->setText(kResultsCaption);
    resultsModel_->startPolling();
    wait.run();
    resultsModel_->stopPolling();
    resultsModel_->refresh();
    // Rows a stopped run left are kept, but must not pass for a whole read.
    if (wait.stopped() && resultsModel_->rowCount() > 0) resultsLabel_->setText(kIncompleteCaption);
    operationRunning_ = false;
}

void MainWindow::search() {
    const QString typed = searchBox_->text().toLower();
    // An empty box repeats a search that found something, from the row after.
    const bool again = typed.isEmpty() && !lastSearch_.isEmpty();
    const QString needle = again ? lastSearch_ : typed;
    QItemSelectionModel* selection = resultsView_->selectionModel();
    if (!needle.isEmpty() && resultsModel_->rowCount() > 0) {
        const QModelIndex current = selection->currentIndex();
        const int row = findRow(needle, again && current.isValid() ? current.row() + 1 : 0);
        selection->clearSelection();
        lastSearch_ = row >= 0 ? needle : QString();
        if (row >= 0) {
            const QModelIndex index = resultsModel_->index(row, 0);
            selection->setCurrentIndex(
                index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            resultsView_->scrollTo(index);
        }
    }
    searchBox_->clear();
    resultsView_->setFocus();
}

// The first row from `from` on, round to the top, whose name or value holds
// `needle` (lower case) ignoring case; -1 when none does.
int MainWindow::findRow(const QString& needle, int from) const {
    const int rows = resultsModel_->rowCount();
    for (int step = 0; step < rows; ++step) {
        const int row = (from + step) % rows;
        for (int column = 0; column < resultsModel_->columnCount(); ++column) {
            const QString text = resultsModel_->index(row, column).data().toString();
            if (text.toLower().contains(needle)) return row;
        }
    }
    return -1;
}

void MainWindow::sortByColumn(int column) {
    sortColumn_ = column;
    sortAscending_ = !sortAscending_;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    resultsModel_->sortResults(sortColumn_, sortAscending_);
    QApplication::restoreOverrideCursor();
    resultsView_->setSortArrow(sortColumn_, sortAscending_);
}

void MainWindow::openParameterEditor() {
    const int row = resultsView_->selectedRow();
    if (row >= 0 && parameterEditorHook_) parameterEditorHook_(row);
}

void MainWindow::openDevicesDialog() {
    if (devicesDialogHook_) devicesDialogHook_();
}

void MainWindow::openLogsDialog() {
    if (logsDialogHook_) {
        logsDialogHook_();
        return;
    }
    LogsDialog::run(app_.logs().connectionLogPath(), app_.logs().operationLogPath(), this);
}

void MainWindow::openHelp() { HelpFile::open(); }

void MainWindow::showAbout() {
    AboutDialog about(HalyardApplication::versionText(), this);
    about.exec();
}

void MainWindow::exportResults() { ResultsExporter::run(this, *resultsModel_); }

void MainWindow::printResults() { ReportPrinter::run(this, *resultsModel_); }

void MainWindow::bringToFront() {
    showNormal();
    raise();
    activateWindow();
}

}  // namespace halyard
