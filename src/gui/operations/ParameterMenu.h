#pragma once

#include <QObject>
#include <QPoint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QTreeWidgetItem;

namespace halyard {

class MainWindow;
class CategoryStore;

// The operator's categories under "Get/Set Parameters": loads them into the
// main window and offers the right-click menu on that item (add, delete one,
// reset to the defaults), keeping the store, the tree and categoryPaths in step.
class ParameterMenu : public QObject {
    Q_OBJECT
  public:
    // Replaces QMenu::exec in tests: given the menu, returns the chosen action.
    using ChooseHook = std::function<QAction*(QMenu&)>;
    static void setChooseHook(ChooseHook hook);

    ParameterMenu(MainWindow& window, CategoryStore& store);

    // The stored list, the defaults stored first when there is none. A store
    // that cannot be written still shows the defaults.
    void load();
    // A right click at this point of the tree's viewport.
    void showAt(const QPoint& position);

    void addCategory();
    void deleteCategory(QTreeWidgetItem* item);
    void resetCategories();

  private:
    void showCategoryMenu(QTreeWidgetItem* category, const QPoint& position);
    bool confirm(const QString& question);
    void reportFailure(const QString& what, const std::exception& error);
    void showCategories(const std::vector<QTreeWidgetItem*>& keep,
                        const std::optional<std::string>& added = {});

    MainWindow& window_;
    CategoryStore& store_;
};

}  // namespace halyard
