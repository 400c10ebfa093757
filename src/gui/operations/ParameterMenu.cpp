/*
 * Drives the right-click menus of the category tree: the root item's menu adds, deletes or resets
 * categories, and a category's menu asks the window to read it with attributes. Each change goes
 * to the CategoryStore first, and the tree is rebuilt only when that store call succeeds; a
 * SettingsError leaves the tree as it was and shows a warning. The window's categoryPaths map
 * holds each name's path and is carried across every rebuild. A process-wide choose hook can stand
 * in for the real menu, so a choice can be made without user input.
 */
#include "gui/operations/ParameterMenu.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QTreeWidget>
#include <map>

#include "gui/common/MessageBoxes.h"
#include "gui/main/MainWindow.h"
#include "gui/operations/AddCategoryDialog.h"
#include "store/CategoryStore.h"

namespace halyard {

namespace {

// Function-local static: one hook shared by every ParameterMenu and empty until setChooseHook is
// called; an empty hook means the real menu is shown.
ParameterMenu::ChooseHook& CurrentChooseHook() {
    static ParameterMenu::ChooseHook hook;
    return hook;
}

// The executable's file name without its directory and last suffix, used as the title of
// confirmation questions.
QString ProgramName() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

}  // namespace

void ParameterMenu::setChooseHook(ChooseHook hook) { CurrentChooseHook() = std::move(hook); }

// Parented to the window, so it is deleted with it; the window and the store must stay valid for
// as long as it exists.
ParameterMenu::ParameterMenu(MainWindow& window, CategoryStore& store)
    : QObject(&window), window_(window), store_(store) {
    QTreeWidget* tree = window_.tree();
    // With CustomContextMenu, the tree emits customContextMenuRequested with a viewport position
    // instead of showing a default menu.
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree, &QWidget::customContextMenuRequested, this, &ParameterMenu::showAt);
}

void ParameterMenu::load() {
    try {
        // On SettingsError the defaults are shown without a message.
        window_.setCategories(store_.load());
    } catch (const SettingsError&) {
        // Nothing at start-up is reported; the operator still gets the defaults.
        window_.setCategories(DefaultCategories());
    }
}

void ParameterMenu::showAt(const QPoint& position) {
    QTreeWidget* tree = window_.tree();
    QTreeWidgetItem* root = window_.parametersRoot();
    QTreeWidgetItem* item = tree->itemAt(position);
    // A category under the root gets its own menu. A click on anything other than the root itself,
    // or on empty space, shows nothing.
    if (item && item->parent() == root) return showCategoryMenu(item, position);
    if (item != root) return;

    QMenu menu(tree);
    QAction* add = menu.addAction(QIcon(QStringLiteral(":/icons/parameters.svg")),
                                  QStringLiteral("Add Parameter"));
    QMenu* remove =
        menu.addMenu(QIcon(QStringLiteral(":/icons/leaf.svg")), QStringLiteral("Delete Parameter"));
    // Same-named items share one entry, which stands for the later item.
    std::map<QAction*, QTreeWidgetItem*> entries;
    std::map<QString, QAction*> byText;
    for (int i = 0; i < root->childCount(); ++i) {
        QTreeWidgetItem* child = root->child(i);
        const QString text = child->text(0);
        // operator[] creates a null entry for a new text, so the first item with that text adds
        // the action and later ones only reassign entries. Example: children "A", "B", "A" give
        // two actions, and choosing "A" deletes the third child.
        QAction*& entry = byText[text];
        if (!entry) entry = remove->addAction(text);
        entries[entry] = child;
    }
    menu.addSeparator();
    QAction* reset = menu.addAction(QStringLiteral("Reset Parameters"));

    QAction* chosen = CurrentChooseHook() ? CurrentChooseHook()(menu)
                                          : menu.exec(tree->viewport()->mapToGlobal(position));
    // A dismissed menu yields a null action and nothing happens.
    if (!chosen) return;
    if (chosen == add) {
        addCategory();
    } else if (chosen == reset) {
        if (confirm(QStringLiteral("Are you sure you want to reset parameters to their default "
                                   "values?"))) {
            resetCategories();
        }
    } else if (const auto found = entries.find(chosen); found != entries.end()) {
        if (confirm(QStringLiteral("Are you sure you want to delete selected parameters?\n\n%1")
                        .arg(found->second->text(0)))) {
            deleteCategory(found->second);
        }
    }
}

// On one category: its read with each parameter's notification and access list.
void ParameterMenu::showCategoryMenu(QTreeWidgetItem* category, const QPoint& position) {
    QTreeWidget* tree = window_.tree();
    QMenu menu(tree);
    QAction* read = menu.addAction(QStringLiteral("Read with attributes"));
    QAction* chosen = CurrentChooseHook() ? CurrentChooseHook()(menu)
                                          : menu.exec(tree->viewport()->mapToGlobal(position));
    // Any other result, including a dismissed menu, does nothing.
    if (chosen == read) window_.readWithAttributes(category);
}

bool ParameterMenu::confirm(const QString& question) {
    // Only Yes counts as consent.
    return MessageBoxes::question(&window_, ProgramName(), question) == QMessageBox::Yes;
}

void ParameterMenu::reportFailure(const QString& what, const std::exception& error) {
    // The store's error text follows the summary after a blank line.
    MessageBoxes::show(
        &window_,
        {QMessageBox::Warning, QStringLiteral("Halyard"),
         what + QStringLiteral("\n\n") + QString::fromStdString(error.what()), QMessageBox::Ok});
}

void ParameterMenu::addCategory() {
    AddCategoryDialog dialog(&window_);
    if (AddCategoryDialog::Modal::exec(dialog) != QDialog::Accepted) return;
    const std::string name = dialog.name().toStdString();
    // The path is checked after CategoryStore::trimTrailingDots, and an empty result is refused
    // before the store is touched.
    const std::string path = CategoryStore::trimTrailingDots(dialog.value().toStdString());
    if (path.empty()) {
        MessageBoxes::information(&window_,
                                  QStringLiteral("The parameter value is empty. Enter a parameter "
                                                 "path such as InternetGatewayDevice.DeviceInfo."));
        return;
    }
    try {
        // The store is written first; if it throws, the tree and categoryPaths stay untouched.
        store_.add(name, path);
    } catch (const SettingsError& error) {
        reportFailure(QStringLiteral("The parameter could not be added."), error);
        return;
    }
    auto paths = window_.categoryPaths();
    // A name already present gets its path replaced and is appended again by showCategories, so
    // the branch then holds two items with that name.
    paths[name] = path;
    std::vector<QTreeWidgetItem*> keep;
    QTreeWidgetItem* root = window_.parametersRoot();
    for (int i = 0; i < root->childCount(); ++i) keep.push_back(root->child(i));
    // The map is written back before showCategories, which reads the path of every kept and added
    // name from it.
    window_.categoryPaths() = paths;
    showCategories(keep, name);
}

void ParameterMenu::deleteCategory(QTreeWidgetItem* item) {
    try {
        // The category is removed from the store by its shown name.
        store_.remove(item->text(0).toStdString());
    } catch (const SettingsError& error) {
        reportFailure(QStringLiteral("The parameter could not be deleted."), error);
        return;
    }
    std::vector<QTreeWidgetItem*> keep;
    QTreeWidgetItem* root = window_.parametersRoot();
    for (int i = 0; i < root->childCount(); ++i) {
        // Only this item is dropped; another item with the same name stays, and the removed name's
        // path stays in categoryPaths.
        if (root->child(i) != item) keep.push_back(root->child(i));
    }
    showCategories(keep);
}

void ParameterMenu::resetCategories() {
    try {
        // The list returned by the store's reset replaces the whole branch; on failure the branch
        // is left as it was.
        window_.setCategories(store_.reset());
    } catch (const SettingsError& error) {
        reportFailure(QStringLiteral("The parameters could not be reset."), error);
    }
}

// Rebuilds the branch from the kept items (and one added name); every name
// keeps the path categoryPaths holds for it, including names no longer shown.
void ParameterMenu::showCategories(const std::vector<QTreeWidgetItem*>& keep,
                                   const std::optional<std::string>& added) {
    // Copied before setCategories and written back after it, so the map ends as it was before the
    // call, including entries for names no longer shown.
    const auto paths = window_.categoryPaths();
    std::vector<Category> categories;
    const auto pathOf = [&paths](const std::string& name) {
        const auto found = paths.find(name);
        // A name without an entry gets an empty path.
        return found == paths.end() ? std::string() : found->second;
    };
    for (QTreeWidgetItem* item : keep) {
        const std::string name = item->text(0).toStdString();
        categories.push_back({name, pathOf(name)});
    }
    if (added) categories.push_back({*added, pathOf(*added)});
    window_.setCategories(categories);
    window_.categoryPaths() = paths;
}

}  // namespace halyard
