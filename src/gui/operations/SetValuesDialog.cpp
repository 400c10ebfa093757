/*
 * Shows the chosen parameters in a two-column table, with names fixed and values editable, and
 * turns the rows into one set-values request. accept() commits any open cell edit, reads
 * settings() and stores the request. open() repeats the modal dialog until run reports success, so
 * a refused batch comes back holding the operator's edits.
 */
#include "gui/operations/SetValuesDialog.h"

#include "gui/common/DialogParts.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace halyard {

SetValuesDialog::SetValuesDialog(const Rows& rows, const ParameterTypes& types, QWidget* parent)
    : QDialog(parent), types_(types) {
    setWindowTitle(QStringLiteral("Set Selected Values"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));
    auto* note =
        new QLabel(QStringLiteral("The device applies all of these values or none of them."), this);
    table_ = new QTableWidget(static_cast<int>(rows.size()), 2, this);
    table_->setObjectName(QStringLiteral("valuesTable"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setTextElideMode(Qt::ElideMiddle);
    int index = 0;
    for (const auto& [name, value] : rows) {
        auto* nameItem = new QTableWidgetItem(name);
        // Only the value column can be edited; the tooltip keeps the full name reachable when the
        // column elides it.
        nameItem->setFlags(nameItem->flags() & ~Qt::ItemIsEditable);
        nameItem->setToolTip(name);
        table_->setItem(index, 0, nameItem);
        table_->setItem(index, 1, new QTableWidgetItem(value));
        ++index;
    }
    table_->resizeColumnToContents(0);
    // The name column fits its widest name but no more than 420 pixels, so a name needing 600 is
    // cut to 420 and elided in the middle.
    table_->setColumnWidth(0, std::min(table_->columnWidth(0), 420));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Set Values"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addWidget(table_, 1);
    layout->addWidget(buttons);
    resize(680, 360);
}

std::vector<ParameterSetting> SetValuesDialog::settings() const {
    std::vector<ParameterSetting> settings;
    for (int row = 0; row < table_->rowCount(); ++row) {
        const std::string name = table_->item(row, 0)->text().toStdString();
        // A name that types_ does not hold goes out with an empty type string.
        settings.push_back({name, types_.find(name).value_or(std::string()),
                            table_->item(row, 1)->text().toStdString()});
    }
    return settings;
}

void SetValuesDialog::accept() {
    // An edit still open counts as typed.
    if (QWidget* editor = table_->focusWidget(); editor && editor != table_) {
        // Moving focus off the cell editor makes the view commit the editor's text into the item
        // before settings() reads the table.
        table_->setFocus();
    }
    request_ = MakeSetValuesRequest(settings());
    QDialog::accept();
}

void SetValuesDialog::open(QWidget* owner, const QString& device, const Rows& rows,
                           const ParameterTypes& types, const Run& run) {
    SetValuesDialog dialog(rows, types, owner);
    dialog_parts::NameDeviceInTitle(&dialog, device);
    // Hidden while the values go; shown again, as typed, after a fault, as
    // the single editor stays open.
    while (Modal::exec(dialog) == QDialog::Accepted) {
        dialog.hide();
        // Cancel ends the loop with nothing sent; after a send, only a true from run ends it.
        if (run(dialog.request())) return;
    }
}

}  // namespace halyard
