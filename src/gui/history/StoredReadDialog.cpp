/*
 * Shows one kept read again in a read-only table and lets the operator export it. The constructor
 * checks the rows' known flags to decide which column groups appear. It then builds the label and
 * fills the table from cells() under the titles from headers(), and wires the Export and Close
 * buttons. headers() and cells() read the same two flags, so every row has one cell per title.
 * exportRows hands both to ResultsExporter, so the file holds the columns the table shows.
 */
#include "gui/history/StoredReadDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "gui/history/CompareDialog.h"
#include "gui/logs/ResultsExporter.h"

namespace halyard {

StoredReadDialog::StoredReadDialog(KeptRead read, QWidget* parent)
    : QDialog(parent), read_(std::move(read)) {
    setObjectName(QStringLiteral("StoredReadDialog"));
    const KeptReadInfo& info = read_.info;
    // attributes_ becomes true once any row has its attributes known, and it stays true for the
    // rest of the loop.
    for (const KeptRow& row : read_.rows) {
        attributes_ = attributes_ || (row.known & KeptRow::kAttributesKnown) != 0;
        values_ = (row.known & KeptRow::kValueKnown) != 0;
    }
    setWindowTitle(tr("Read of %1").arg(KeptReadTime(info)));
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("readLabel"));
    label->setTextFormat(Qt::PlainText);
    // Plain text keeps a device name or path that contains markup from being shown as rich text.
    // The last argument adds the incomplete note only for a read the session stopped early;
    // otherwise it is an empty string.
    label->setText(
        tr("%1 of %2 on %3, %4: %5 rows, as kept (read-only)%6")
            .arg(QString::fromStdString(info.operation), QString::fromStdString(info.path),
                 QString::fromStdString(info.deviceName), KeptReadTime(info))
            .arg(info.rowCount)
            .arg(info.complete ? QString() : tr("; incomplete: the session was stopped")));

    table_ = new QTableWidget(this);
    table_->setObjectName(QStringLiteral("storedRows"));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->hide();
    // Titles and cells come from the same flags, so the column count set here fits every row that
    // cells() returns.
    const std::vector<std::string> titles = headers();
    table_->setColumnCount(static_cast<int>(titles.size()));
    QStringList labels;
    // Each stored title goes through tr, so a translation can rename the column headings.
    for (const std::string& title : titles) labels << tr(title.c_str());
    table_->setHorizontalHeaderLabels(labels);
    const auto rows = cells();
    table_->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            // The table takes ownership of each item it is given.
            table_->setItem(static_cast<int>(r), static_cast<int>(c),
                            new QTableWidgetItem(QString::fromStdString(rows[r][c])));
        }
    }
    // Columns are first sized to their texts; the last one then stretches to fill the dialog's
    // width.
    table_->resizeColumnsToContents();
    table_->horizontalHeader()->setStretchLastSection(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* exportButton = buttons->addButton(tr("Export..."), QDialogButtonBox::ActionRole);
    exportButton->setObjectName(QStringLiteral("exportButton"));
    connect(exportButton, &QPushButton::clicked, this, &StoredReadDialog::exportRows);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(table_, 1);
    layout->addWidget(buttons);
    resize(820, 520);
}

// Name always comes first; values add three columns and attributes add two, in that order. With
// both flags set there are six titles; with only attributes_ there are three: Name, Notification,
// AccessList.
std::vector<std::string> StoredReadDialog::headers() const {
    std::vector<std::string> titles = {"Name"};
    if (values_) titles.insert(titles.end(), {"Value", "Type", "Writable"});
    if (attributes_) titles.insert(titles.end(), {"Notification", "AccessList"});
    return titles;
}

std::vector<std::vector<std::string>> StoredReadDialog::cells() const {
    std::vector<std::vector<std::string>> rows;
    rows.reserve(read_.rows.size());
    for (const KeptRow& row : read_.rows) {
        std::vector<std::string> cells = {row.name};
        // The writable flag is written as yes or no, under the Writable title that headers() adds
        // for the same flag.
        if (values_) cells.insert(cells.end(), {row.value, row.type, row.writable ? "yes" : "no"});
        if (attributes_) cells.insert(cells.end(), {row.notification, row.accessList});
        rows.push_back(std::move(cells));
    }
    return rows;
}

// The export has the columns of the list, so compare --files reads it back
// with its types and marks.
void StoredReadDialog::exportRows() {
    // The suggestion puts the device name and the read's id in the home folder; for example,
    // device cpe1 and id 42 give cpe1-read-42.csv there.
    const QString suggested =
        QDir::home().filePath(QStringLiteral("%1-read-%2.csv")
                                  .arg(QString::fromStdString(read_.info.deviceName))
                                  .arg(read_.info.id));
    ResultsExporter::run(this, headers(), cells(), suggested);
}

}  // namespace halyard
