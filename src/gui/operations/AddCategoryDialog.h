#pragma once

#include <QDialog>
#include <functional>

class QLineEdit;

namespace halyard {

// "Add Parameter": a display name and a parameter path for a new category.
class AddCategoryDialog : public QDialog {
    Q_OBJECT
  public:
    // Replaces exec() in tests: given the dialog, returns its result.
    using ExecHook = std::function<int(AddCategoryDialog&)>;
    static void setExecHook(ExecHook hook);

    explicit AddCategoryDialog(QWidget* parent = nullptr);

    // exec(), or the test hook when one is set.
    int run();

    QLineEdit* nameBox() const { return name_; }
    QLineEdit* valueBox() const { return value_; }
    QString name() const;
    QString value() const;

  private:
    QLineEdit* name_ = nullptr;
    QLineEdit* value_ = nullptr;
};

}  // namespace halyard
