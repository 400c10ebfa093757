#pragma once

#include <QDialog>

#include "gui/common/ModalHook.h"

class QLineEdit;

namespace halyard {

// "Add Parameter": a display name and a parameter path for a new category.
class AddCategoryDialog : public QDialog {
    Q_OBJECT
  public:
    using Modal = ModalHook<AddCategoryDialog>;

    explicit AddCategoryDialog(QWidget* parent = nullptr);

    QString name() const;
    QString value() const;

  private:
    QLineEdit* name_ = nullptr;
    QLineEdit* value_ = nullptr;
};

}  // namespace halyard
