/*
 * Builds the logs dialog and keeps it in step with two log files. A 500 ms timer calls follow,
 * which reads each file from its last offset with ReadNewLogLines and appends the new lines to the
 * connection table or the operation tree. Find and the message pane reach both views by line
 * number through lineCount, lineText, currentLine and selectLine; for the tree, that numbering is
 * operationLines_, kept in reading order. When a log is reported restarted, its view and
 * bookkeeping are cleared before new lines go in. Save copies the current tab's file from disk.
 */
#include "gui/logs/LogsDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <system_error>

#include "gui/common/MessageBoxes.h"
#include "gui/logs/MessagePane.h"
#include "session/LogReader.h"

namespace halyard {

namespace {

// Item data role that holds the whole text of a line shortened for the list. It is set only on
// lines over the list limit, so WholeLine falls back to the shown text for all others.
constexpr int kWholeLineRole = Qt::UserRole + 1;

// The line as logged; the list item shows only its start when it is long.
QString WholeLine(const QTreeWidgetItem* item) {
    const QVariant whole = item->data(0, kWholeLineRole);
    return whole.isValid() ? whole.toString() : item->text(0);
}

constexpr int kTimeColumnWidth = 125;
constexpr int kConnectionTab = 0;
constexpr int kOperationTab = 1;

QString Text(const std::string& bytes) { return QString::fromStdString(bytes); }

// Function-local static shared by setSaveFileHook and saveShownLog; while it is empty, the real
// save dialog is used.
LogsDialog::SaveFileHook& CurrentSaveFileHook() {
    static LogsDialog::SaveFileHook hook;
    return hook;
}

// Keeps a list at its end while lines arrive, unless the reader scrolled up.
struct StayAtEnd {
    // Records at construction whether the bar is at its end. The destructor runs after the caller
    // has added its rows and scrolls to the new end only in that case, so a reader who scrolled up
    // stays where they are.
    explicit StayAtEnd(QAbstractScrollArea* view)
        : bar(view->verticalScrollBar()), atEnd(bar->value() == bar->maximum()) {}
    ~StayAtEnd() {
        if (atEnd) bar->setValue(bar->maximum());
    }
    QScrollBar* bar;
    bool atEnd;
};

}  // namespace

LogsDialog::LogsDialog(const std::filesystem::path& connectionLog,
                       const std::filesystem::path& operationLog, QWidget* parent)
    : QDialog(parent), connectionLog_(connectionLog), operationLog_(operationLog) {
    setObjectName(QStringLiteral("LogsDialog"));
    setWindowTitle(QStringLiteral("Halyard Logs"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));
    buildControls();
    // A first follow before the timer starts fills the lists at once instead of half a second
    // later.
    follow();
    followTimer_.setInterval(500);
    connect(&followTimer_, &QTimer::timeout, this, &LogsDialog::follow);
    followTimer_.start();
    // Room for the list and the pane, but never past a small screen's edge.
    QSize size(760, 620);
    // The size is bounded by the available screen area less a margin; for example, on an area of
    // 1280 by 650, 760 by 620 becomes 760 by 570.
    if (const QScreen* shown = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = shown->availableGeometry();
        size = size.boundedTo(QSize(area.width() - 40, area.height() - 80));
    }
    resize(size);
}

void LogsDialog::run(const std::filesystem::path& connectionLog,
                     const std::filesystem::path& operationLog, QWidget* parent) {
    LogsDialog dialog(connectionLog, operationLog, parent);
    Modal::exec(dialog);
}

void LogsDialog::setSaveFileHook(SaveFileHook hook) { CurrentSaveFileHook() = std::move(hook); }

void LogsDialog::buildControls() {
    // The views are made without a parent; adding them to the tabs reparents them.
    connectionList_ = new QTableWidget(0, 2);
    connectionList_->setObjectName(QStringLiteral("connectionList"));
    connectionList_->setHorizontalHeaderLabels(
        {QStringLiteral("Date / Time"), QStringLiteral("Connection Status")});
    connectionList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    connectionList_->setSelectionMode(QAbstractItemView::SingleSelection);
    connectionList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connectionList_->setShowGrid(true);
    connectionList_->setWordWrap(false);
    connectionList_->verticalHeader()->hide();
    // Rows are one font line plus four pixels high, with no wrapping, so each log line takes one
    // compact row.
    connectionList_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    QHeaderView* header = connectionList_->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setHighlightSections(false);
    header->resizeSection(0, kTimeColumnWidth);
    header->setStretchLastSection(true);

    operationTree_ = new QTreeWidget;
    operationTree_->setObjectName(QStringLiteral("operationTree"));
    operationTree_->setHeaderHidden(true);
    operationTree_->setRootIsDecorated(true);
    operationTree_->setUniformRowHeights(true);
    operationTree_->setSelectionMode(QAbstractItemView::SingleSelection);

    // Each tab shows one of the two; the other is hidden with its page.
    tabs_ = new QTabWidget;
    tabs_->setObjectName(QStringLiteral("tabs"));
    tabs_->addTab(connectionList_, QStringLiteral("Last Connection Log"));
    tabs_->addTab(operationTree_, QStringLiteral("Last Operation Log"));
    tabs_->setCurrentIndex(0);

    pane_ = new MessagePane;
    pane_->setObjectName(QStringLiteral("messagePane"));
    connect(connectionList_, &QTableWidget::itemSelectionChanged, this,
            &LogsDialog::showSelectedLine);
    connect(operationTree_, &QTreeWidget::itemSelectionChanged, this,
            &LogsDialog::showSelectedLine);
    // A new selection in either view, or a tab switch, refreshes the pane, so it shows the
    // selected line of the visible tab.
    connect(tabs_, &QTabWidget::currentChanged, this, &LogsDialog::showSelectedLine);

    auto* split = new QSplitter(Qt::Vertical);
    split->setObjectName(QStringLiteral("logsSplitter"));
    // Neither part can be collapsed away, and the two share any extra height equally.
    split->setChildrenCollapsible(false);
    split->addWidget(tabs_);
    split->addWidget(pane_);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);

    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addWidget(buildFindRow());
    layout->addWidget(line);
    layout->addWidget(buttons);
}

QWidget* LogsDialog::buildFindRow() {
    auto* row = new QWidget;
    findEdit_ = new QLineEdit(row);
    findEdit_->setObjectName(QStringLiteral("findEdit"));
    findEdit_->setPlaceholderText(QStringLiteral("Find (Ctrl+F), Enter for the next line"));
    findEdit_->setClearButtonEnabled(true);
    findNote_ = new QLabel(row);
    findNote_->setObjectName(QStringLiteral("findNote"));
    auto* save = new QPushButton(QStringLiteral("Save as..."), row);
    save->setObjectName(QStringLiteral("saveButton"));
    // Keeps Save from becoming the default button when it has focus, so Enter does not press it.
    save->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, &LogsDialog::saveShownLog);
    // The filter sends Enter in the find box to findNext; see eventFilter.
    findEdit_->installEventFilter(this);
    auto* findKey = new QShortcut(QKeySequence::Find, this);
    connect(findKey, &QShortcut::activated, this, [this] {
        findEdit_->setFocus();
        findEdit_->selectAll();
    });

    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(findEdit_, 1);
    layout->addWidget(findNote_);
    layout->addWidget(save);
    return row;
}

// Enter in the find box finds the next line; it must not close the dialog
// through its default button, as a line edit lets it.
bool LogsDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == findEdit_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            findNext(findEdit_->text());
            // Consuming the key stops the line edit from passing it on to the dialog's default Ok
            // button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void LogsDialog::follow() {
    // Each log is read from where the last call stopped, and nextOffset is stored for the next
    // tick.
    LogTail connection = ReadNewLogLines(connectionLog_, connectionRead_);
    connectionRead_ = connection.nextOffset;
    // When the reader reports a restart, the old rows are dropped so the list holds only the new
    // file's lines.
    if (connection.restarted) connectionList_->setRowCount(0);
    addConnectionLines(connection.lines);

    LogTail operation = ReadNewLogLines(operationLog_, operationRead_);
    operationRead_ = operation.nextOffset;
    if (operation.restarted) {
        operationTree_->clear();
        operationLines_.clear();
        // lastMain_ points into the cleared tree, so it is reset; otherwise a new detail line
        // would be parented to a deleted item.
        lastMain_ = nullptr;
    }
    addOperationLines(operation.lines);
}

void LogsDialog::addConnectionLines(const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    // StayAtEnd is created before the rows go in, and it scrolls in its destructor, after the
    // loop.
    StayAtEnd stay(connectionList_);
    for (const auto& line : lines) {
        const auto row = ParseConnectionLine(line);
        // Lines that ParseConnectionLine cannot split into a time and a status are left out of the
        // list.
        if (!row) continue;
        const int index = connectionList_->rowCount();
        connectionList_->insertRow(index);
        connectionList_->setItem(index, 0, new QTableWidgetItem(Text(row->time)));
        connectionList_->setItem(index, 1, new QTableWidgetItem(Text(row->status)));
    }
}

// A line that begins with a TAB is a detail of the last main line (or stands
// alone before the first one); any other line is a main line, in bold.
void LogsDialog::addOperationLines(const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    StayAtEnd stay(operationTree_);
    QFont bold = operationTree_->font();
    bold.setBold(true);
    // The list shows the start of a long line; the whole line stays with the
    // item for the pane and find. A list item of megabytes would hold the
    // window for seconds each time it is measured or painted.
    const auto shown = [](QTreeWidgetItem* item, const QString& text) {
        // For example, a 5000-character line shows its first 1000 characters and an ellipsis, and
        // the full 5000 are kept under kWholeLineRole.
        constexpr qsizetype kListChars = 1000;
        if (text.size() <= kListChars) {
            item->setText(0, text);
            return;
        }
        item->setText(0, text.left(kListChars) + QStringLiteral("\u2026"));
        item->setData(0, kWholeLineRole, text);
    };
    for (const auto& line : lines) {
        // An empty line counts as a main line.
        const bool detail = !line.empty() && line.front() == '\t';
        QTreeWidgetItem* item = nullptr;
        if (!detail) {
            item = new QTreeWidgetItem(operationTree_);
            shown(item, Text(line));
            item->setFont(0, bold);
            lastMain_ = item;
        } else {
            // A detail with no main line before it since the last restart becomes a top-level
            // item.
            item = lastMain_ ? new QTreeWidgetItem(lastMain_) : new QTreeWidgetItem(operationTree_);
            // The leading TAB is dropped from the shown text.
            shown(item, Text(line.substr(1)));
        }
        // Every item, main or detail, is appended here, so its index is its line number for find
        // and selection.
        operationLines_.push_back(item);
    }
}

void LogsDialog::showSelectedLine() {
    const int tab = tabs_->currentIndex();
    const int index = currentLine(tab);
    // On the operation tab, a main line shows its first child that contains '<' instead of its own
    // text. Detail lines have no children, so they fall through to their own text.
    if (index >= 0 && tab != kConnectionTab) {
        // A heading line stands for its message: the first detail holding XML.
        const QTreeWidgetItem* item = operationLines_[static_cast<std::size_t>(index)];
        for (int i = 0; i < item->childCount(); ++i) {
            const QString detail = WholeLine(item->child(i));
            if (detail.contains(QLatin1Char('<'))) {
                pane_->showLine(detail);
                return;
            }
        }
    }
    // With nothing selected, the pane is cleared.
    pane_->showLine(index < 0 ? QString() : lineText(tab, index));
}

int LogsDialog::lineCount(int tab) const {
    return tab == kConnectionTab ? connectionList_->rowCount()
                                 : static_cast<int>(operationLines_.size());
}

QString LogsDialog::lineText(int tab, int index) const {
    if (tab == kConnectionTab) {
        // A connection line is rebuilt as "time - status"; addConnectionLines sets both cells on
        // every row it adds.
        return connectionList_->item(index, 0)->text() + QStringLiteral(" - ") +
               connectionList_->item(index, 1)->text();
    }
    return WholeLine(operationLines_[static_cast<std::size_t>(index)]);
}

int LogsDialog::currentLine(int tab) const {
    if (tab == kConnectionTab) {
        const auto rows = connectionList_->selectionModel()->selectedRows();
        // Single selection means at most one row is selected; -1 marks none.
        return rows.isEmpty() ? -1 : rows.first().row();
    }
    const auto selected = operationTree_->selectedItems();
    if (selected.isEmpty()) return -1;
    // The selected item is found by a linear search of operationLines_, and its position there is
    // its line number.
    const auto found = std::find(operationLines_.begin(), operationLines_.end(), selected.first());
    return found == operationLines_.end() ? -1 : static_cast<int>(found - operationLines_.begin());
}

void LogsDialog::selectLine(int tab, int index) {
    if (tab == kConnectionTab) {
        connectionList_->selectRow(index);
        connectionList_->scrollToItem(connectionList_->item(index, 0));
        return;
    }
    QTreeWidgetItem* item = operationLines_[static_cast<std::size_t>(index)];
    // A detail line's main line is expanded first, so the selected child is visible.
    if (item->parent()) item->parent()->setExpanded(true);
    operationTree_->setCurrentItem(item);
    operationTree_->scrollToItem(item);
}

bool LogsDialog::findNext(const QString& needle) {
    const int tab = tabs_->currentIndex();
    const int count = lineCount(tab);
    const int from = currentLine(tab) + 1;
    // An empty needle or an empty log skips the loop entirely.
    for (int step = 0; !needle.isEmpty() && step < count; ++step) {
        const int index = (from + step) % count;
        if (lineText(tab, index).contains(needle, Qt::CaseInsensitive)) {
            selectLine(tab, index);
            pane_->highlight(needle);
            findNote_->clear();
            return true;
        }
    }
    // An empty needle clears the note instead of saying Not found.
    findNote_->setText(needle.isEmpty() ? QString() : QStringLiteral("Not found"));
    return false;
}

bool LogsDialog::saveShownLog() {
    const bool connection = tabs_->currentIndex() == kConnectionTab;
    const std::filesystem::path& source = connection ? connectionLog_ : operationLog_;
    // The suggestion is the log's own file name in the home folder.
    const QString suggested =
        QDir::home().filePath(QFile::decodeName(source.filename().string().c_str()));
    const QString chosen =
        CurrentSaveFileHook()
            ? CurrentSaveFileHook()(suggested)
            : QFileDialog::getSaveFileName(this, QStringLiteral("Save Log As"), suggested);
    if (chosen.isEmpty()) return false;
    std::error_code error;
    // The file on disk is copied, not the list's texts, so shortened lines and lines the list
    // skipped are saved whole; an existing target file is replaced.
    std::filesystem::copy_file(source, QFile::encodeName(chosen).toStdString(),
                               std::filesystem::copy_options::overwrite_existing, error);
    // A failure is reported with the system's error message, and the method returns false.
    if (error) {
        MessageBoxes::show(this, {QMessageBox::Warning, QStringLiteral("Halyard"),
                                  QStringLiteral("The log could not be saved as %1: %2")
                                      .arg(chosen, QString::fromStdString(error.message())),
                                  QMessageBox::Ok});
        return false;
    }
    return true;
}

}  // namespace halyard
