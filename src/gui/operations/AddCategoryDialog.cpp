/*
 * Builds the modal "Add Parameter" form: two labelled line edits in a group box above OK and
 * Cancel. name() and value() read the texts back after the dialog closes.
 */
#include "gui/operations/AddCategoryDialog.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace halyard {

AddCategoryDialog::AddCategoryDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AddCategoryDialog"));
    setWindowTitle(QStringLiteral("Add Parameter"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));

    auto* group = new QGroupBox(QStringLiteral("Parameter Properties"), this);
    auto* fields = new QVBoxLayout(group);
    name_ = new QLineEdit(group);
    // The path edit starts with the root object prefix, so the user types only the rest.
    value_ = new QLineEdit(QStringLiteral("InternetGatewayDevice."), group);
    // Object names let the edits be found with findChild without walking the layout.
    name_->setObjectName(QStringLiteral("nameEdit"));
    value_->setObjectName(QStringLiteral("valueEdit"));
    auto* nameLabel = new QLabel(QStringLiteral("Parameter Name:"), group);
    auto* valueLabel = new QLabel(QStringLiteral("Parameter Value:"), group);
    // Buddies tie each label to the edit it describes.
    nameLabel->setBuddy(name_);
    valueLabel->setBuddy(value_);
    fields->addWidget(nameLabel);
    fields->addWidget(name_);
    fields->addSpacing(8);
    fields->addWidget(valueLabel);
    fields->addWidget(value_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    resize(440, 220);
    // Focus starts on the name, the field that is empty at start.
    name_->setFocus();
}

// Both texts come back as typed: neither field is trimmed or checked here.
QString AddCategoryDialog::name() const { return name_->text(); }
QString AddCategoryDialog::value() const { return value_->text(); }

}  // namespace halyard
