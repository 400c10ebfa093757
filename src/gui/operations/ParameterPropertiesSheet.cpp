/*
 * Wraps one ParameterEditor page in a modal dialog whose only button is Close. open blocks until
 * the sheet closes, and any value change is sent from the page through the run callback while the
 * sheet is still open.
 */
#include "gui/operations/ParameterPropertiesSheet.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "gui/common/DialogParts.h"

namespace halyard {

ParameterPropertiesSheet::ParameterPropertiesSheet(QTableView* resultsList,
                                                   const ParameterTypes& types,
                                                   ParameterEditor::Run run, int rowIndex,
                                                   QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Parameter Properties"));
    auto* tabs = new QTabWidget(this);
    auto* page = new ParameterEditor(resultsList, types, std::move(run), rowIndex, tabs);
    page->setObjectName(QStringLiteral("parameterEditor"));
    tabs->addTab(page, QStringLiteral("Parameter"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("closeButton"));
    // Close emits rejected, so the sheet always ends as rejected, and nothing is sent on closing.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
    resize(480, 360);
}

void ParameterPropertiesSheet::open(QWidget* owner, const QString& device, QTableView* resultsList,
                                    const ParameterTypes& types, const ParameterEditor::Run& run,
                                    int rowIndex) {
    ParameterPropertiesSheet sheet(resultsList, types, run, rowIndex, owner);
    dialog_parts::NameDeviceInTitle(&sheet, device);
    // The exec result is not used, since the sheet builds no request of its own.
    Modal::exec(sheet);
}

}  // namespace halyard
