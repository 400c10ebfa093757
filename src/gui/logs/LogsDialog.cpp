#include "gui/logs/LogsDialog.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QHeaderView>
#include <QIcon>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "session/LogReader.h"

namespace halyard {

namespace {

constexpr int kTimeColumnWidth = 125;

QString Text(const std::string& bytes) { return QString::fromStdString(bytes); }

}  // namespace

LogsDialog::LogsDialog(const std::filesystem::path& connectionLog,
                       const std::filesystem::path& operationLog, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("LogsDialog"));
    setWindowTitle(QStringLiteral("Halyard Logs"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));
    buildControls();
    loadConnectionLog(connectionLog);
    loadOperationLog(operationLog);
    resize(600, 440);
}

void LogsDialog::run(const std::filesystem::path& connectionLog,
                     const std::filesystem::path& operationLog, QWidget* parent) {
    LogsDialog dialog(connectionLog, operationLog, parent);
    Modal::exec(dialog);
}

void LogsDialog::buildControls() {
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

    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addWidget(line);
    layout->addWidget(buttons);
}

void LogsDialog::loadConnectionLog(const std::filesystem::path& file) {
    const auto rows = ReadConnectionLog(file);
    connectionList_->setRowCount(static_cast<int>(rows.size()));
    int index = 0;
    for (const auto& row : rows) {
        connectionList_->setItem(index, 0, new QTableWidgetItem(Text(row.time)));
        connectionList_->setItem(index, 1, new QTableWidgetItem(Text(row.status)));
        ++index;
    }
}

void LogsDialog::loadOperationLog(const std::filesystem::path& file) {
    QFont bold = operationTree_->font();
    bold.setBold(true);
    for (const auto& entry : ReadOperationLog(file)) {
        auto* item = new QTreeWidgetItem(operationTree_, QStringList{Text(entry.text)});
        if (entry.bold) item->setFont(0, bold);
        for (const auto& child : entry.children) {
            new QTreeWidgetItem(item, QStringList{Text(child)});
        }
    }
}

}  // namespace halyard
