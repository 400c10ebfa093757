/*
 * Tests the parameter-category context menu of the main window against a CategoryStore kept in a
 * SQLite settings registry. No real popup or dialog ever opens: a choose hook records each menu's
 * top-level entries and returns the action named by choice_, AddCategoryDialog::Modal supplies the
 * dialog's answers, and a MessageBoxRecorder captures confirmation boxes and gives the next
 * answer. init builds a fresh temporary folder, registry, store, window and menu for every test,
 * so each test starts on a first run with the default categories. cleanup clears both hooks before
 * the objects they refer to are destroyed.
 */
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

#include "gui/main/HalyardApplication.h"
#include "gui/main/MainWindow.h"
#include "gui/operations/AddCategoryDialog.h"
#include "gui/operations/ParameterMenu.h"
#include "helpers/Child.h"
#include "helpers/MessageBoxRecorder.h"
#include "helpers/TestEnvironment.h"
#include "store/CategoryStore.h"
#include "store/SettingsRegistry.h"

using namespace halyard;

namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

// Collects the first-column texts of the item's direct children in tree order, which is the order
// the categories appear in.
QStringList Children(QTreeWidgetItem* root) {
    QStringList texts;
    for (int i = 0; i < root->childCount(); ++i) texts << root->child(i)->text(0);
    return texts;
}

// Gives the default categories as name and path pairs in their default order, the same shape
// registry_->values returns.
Values Defaults() {
    Values values;
    for (const auto& category : DefaultCategories())
        values.emplace_back(category.name, category.path);
    return values;
}

// The action with this text anywhere in the menu, submenus included.
QAction* FindAction(QMenu& menu, const QString& text) {
    // Walks the actions in order and goes into each submenu as it meets it, so the first action
    // with the text wins. It returns nullptr when none matches, which makes the hook choose
    // nothing.
    for (QAction* action : menu.actions()) {
        if (action->text() == text) return action;
        if (action->menu()) {
            if (QAction* inner = FindAction(*action->menu(), text)) return inner;
        }
    }
    return nullptr;
}

// Registry key that holds the categories; the doubled backslashes are C++ escapes for single ones.
const char* kParametersKey = "Software\\Halyard\\Parameters";

}  // namespace

class CategoryMenuTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<test::TestEnvironment> env_;
    std::unique_ptr<HalyardApplication> app_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<SettingsRegistry> registry_;
    std::unique_ptr<CategoryStore> store_;
    std::unique_ptr<MainWindow> window_;
    ParameterMenu* menu_ = nullptr;
    std::unique_ptr<test::MessageBoxRecorder> boxes_;
    // Joined with '|', so a separator, having no text, appears as an empty entry between two bars.
    QStringList menusShown_;  // the top-level entries of each menu shown
    QString choice_;          // the entry the operator picks

    // Reads the pairs back from the registry, so checks cover what was saved as well as what the
    // tree shows.
    Values stored() const { return registry_->values(kParametersKey); }

    // Opens the menu at the centre of the item's rectangle, as a right click there would; the
    // choose hook answers in place of the operator.
    void rightClick(QTreeWidgetItem* item) {
        menu_->showAt(window_->tree()->visualItemRect(item).center());
    }

    // Entries such as Add Parameter, Reset Parameters or a category name to delete are all offered
    // on the parameters root.
    void choose(const QString& entry) {
        choice_ = entry;
        rightClick(window_->parametersRoot());
    }

    // The add dialog answers with these texts (value untouched when null).
    void answerAdd(const QString& name, const QString& value) {
        // Replaces the dialog's modal run: the name is always set, and a null value keeps the
        // dialog's preset path, unlike an empty value, which would clear it.
        AddCategoryDialog::Modal::set([name, value](AddCategoryDialog& dialog) {
            test::Child<QLineEdit>(dialog, "nameEdit")->setText(name);
            if (!value.isNull()) test::Child<QLineEdit>(dialog, "valueEdit")->setText(value);
            return int(QDialog::Accepted);
        });
    }

  private slots:
    // Runs once for the whole test case, so the environment and application outlive every test.
    void initTestCase() {
        env_ = std::make_unique<test::TestEnvironment>();
        app_ = std::make_unique<HalyardApplication>();
    }

    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        registry_ = std::make_unique<SettingsRegistry>(
            std::filesystem::path(dir_->path().toStdString()) / "settings.sqlite");
        store_ = std::make_unique<CategoryStore>(*registry_);
        boxes_ = std::make_unique<test::MessageBoxRecorder>();
        window_ = std::make_unique<MainWindow>(*app_);
        // The devices dialog hook is replaced by one that does nothing, and the categories are
        // cleared so that load alone fills the tree from the store.
        window_->setDevicesDialogHook([] {});
        window_->setCategories({});
        menu_ = new ParameterMenu(*window_, *store_);
        menu_->load();
        window_->show();
        menusShown_.clear();
        choice_.clear();
        // The hook captures this; cleanup clears it before the objects it reaches go away.
        ParameterMenu::setChooseHook([this](QMenu& menu) -> QAction* {
            QStringList entries;
            for (QAction* action : menu.actions()) entries << action->text();
            menusShown_ << entries.join(QLatin1Char('|'));
            return FindAction(menu, choice_);
        });
    }

    void cleanup() {
        ParameterMenu::setChooseHook({});
        AddCategoryDialog::Modal::set({});
        // The window goes before the store and registry it was loaded from, and the temporary
        // folder last, after the registry has released its file.
        window_.reset();
        boxes_.reset();
        store_.reset();
        registry_.reset();
        dir_.reset();
    }

    // A first start writes all twelve default categories into the registry without showing any
    // message box.
    void firstStartStoresTheDefaults() {
        QCOMPARE(stored(), Defaults());
        QCOMPARE(Children(window_->parametersRoot()).size(), 12);
        QCOMPARE(Children(window_->parametersRoot()).first(), QStringLiteral("Device Info"));
        QCOMPARE(window_->categoryPaths().at("WAN Device"),
                 std::string("InternetGatewayDevice.WANDevice"));
        QVERIFY(boxes_->texts().isEmpty());
    }

    // The statistics root shows no menu at all. A category item offers only "Read with
    // attributes", which reads its path with attributes in the device's own model. The parameters
    // root shows Add, Delete, a separator and Reset.
    void menuShowsOnlyOnGetSetParameters() {
        rightClick(window_->statisticsRoot());
        QVERIFY(menusShown_.isEmpty());
        // A category offers its read with attributes, and that alone.
        QList<OperationRequest> requests;
        window_->setRunOperationHook([&](const OperationRequest& r) { requests << r; });
        choice_ = QStringLiteral("Read with attributes");
        rightClick(window_->parametersRoot()->child(0));
        QCOMPARE(menusShown_, QStringList{QStringLiteral("Read with attributes")});
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].attributesPath, std::string("InternetGatewayDevice.DeviceInfo."));
        QCOMPARE(requests[0].parameterPath, std::string("InternetGatewayDevice.DeviceInfo."));
        QVERIFY(requests[0].builtIn);  // read in the device's own data model
        menusShown_.clear();
        choice_.clear();
        rightClick(window_->parametersRoot());
        QCOMPARE(menusShown_,
                 QStringList{QStringLiteral("Add Parameter|Delete Parameter||Reset Parameters")});
    }

    // The delete submenu offers every category, in the same order as the tree.
    void deleteMenuListsEveryCategory() {
        QStringList entries;
        ParameterMenu::setChooseHook([&entries](QMenu& menu) -> QAction* {
            for (QAction* action : menu.actions()) {
                if (action->menu()) {
                    for (QAction* entry : action->menu()->actions()) entries << entry->text();
                }
            }
            return nullptr;
        });
        rightClick(window_->parametersRoot());
        QCOMPARE(entries, Children(window_->parametersRoot()));
    }

    // The "preset" row leaves the dialog's "InternetGatewayDevice." in place, which is stored as
    // "InternetGatewayDevice" once its trailing dot is removed.
    void addStoresThePathWithoutTrailingDots_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("path");
        QTest::newRow("preset") << QString() << "InternetGatewayDevice";
        QTest::newRow("several dots") << "InternetGatewayDevice.LANDevice..."
                                      << "InternetGatewayDevice.LANDevice";
        QTest::newRow("no dot") << "InternetGatewayDevice.Time"
                                << "InternetGatewayDevice.Time";
    }

    void addStoresThePathWithoutTrailingDots() {
        QFETCH(QString, value);
        QFETCH(QString, path);
        AddCategoryDialog::Modal::set([&](AddCategoryDialog& dialog) {
            // QCOMPARE returns from the function it sits in on failure, so it is wrapped in a void
            // lambda inside this hook that returns int.
            [&] {
                QCOMPARE(test::Child<QLineEdit>(dialog, "valueEdit")->text(),
                         QStringLiteral("InternetGatewayDevice."));
            }();
            test::Child<QLineEdit>(dialog, "nameEdit")->setText(QStringLiteral("Mine"));
            if (!value.isNull()) test::Child<QLineEdit>(dialog, "valueEdit")->setText(value);
            return int(QDialog::Accepted);
        });
        choose(QStringLiteral("Add Parameter"));
        Values expected = Defaults();
        expected.emplace_back("Mine", path.toStdString());
        QCOMPARE(stored(), expected);
        QCOMPARE(Children(window_->parametersRoot()).last(), QStringLiteral("Mine"));
        QCOMPARE(window_->categoryPaths().at("Mine"), path.toStdString());
    }

    // ".." has nothing left once its dots are removed, so the add is refused with one message box
    // that mentions "empty", and nothing is stored.
    void emptyPathIsRefused() {
        answerAdd(QStringLiteral("Nothing"), QStringLiteral(".."));
        choose(QStringLiteral("Add Parameter"));
        QCOMPARE(boxes_->texts().size(), 1);
        QVERIFY(boxes_->texts().first().contains(QStringLiteral("empty")));
        QCOMPARE(stored(), Defaults());
        QCOMPARE(Children(window_->parametersRoot()).size(), 12);
    }

    void cancelledAddChangesNothing() {
        AddCategoryDialog::Modal::set([](AddCategoryDialog&) { return int(QDialog::Rejected); });
        choose(QStringLiteral("Add Parameter"));
        QCOMPARE(stored(), Defaults());
        QCOMPARE(Children(window_->parametersRoot()).size(), 12);
    }

    // "Time" is already a default at index 3; the registry keeps one entry per name, so adding it
    // again replaces that entry's path in place and the count stays 12, while the tree shows two
    // items.
    void sameNameAddedTwiceThenDeleted() {
        answerAdd(QStringLiteral("Time"), QStringLiteral("InternetGatewayDevice.Time.NTP"));
        choose(QStringLiteral("Add Parameter"));
        QCOMPARE(Children(window_->parametersRoot()).count(QStringLiteral("Time")), 2);
        QCOMPARE(window_->categoryPaths().at("Time"),
                 std::string("InternetGatewayDevice.Time.NTP"));
        QCOMPARE(stored().size(), 12u);
        QCOMPARE(stored()[3].second, std::string("InternetGatewayDevice.Time.NTP"));

        boxes_->setNextAnswer(QMessageBox::Yes);
        // The top-level entries hold no category names, so FindAction reaches "Time" in the delete
        // submenu.
        choose(QStringLiteral("Time"));
        QCOMPARE(boxes_->boxes().last().text,
                 QStringLiteral("Are you sure you want to delete selected parameters?\n\nTime"));
        // The later item goes; the earlier one stays at its place.
        const QStringList children = Children(window_->parametersRoot());
        QCOMPARE(children.size(), 12);
        QCOMPARE(children.at(3), QStringLiteral("Time"));
        // With the added item gone, the last child is again the last default, "WAN Device".
        QCOMPARE(children.last(), QStringLiteral("WAN Device"));
        QCOMPARE(stored().size(), 11u);
        for (const auto& value : stored()) QVERIFY(value.first != "Time");
    }

    void deleteAnsweredNoKeepsTheCategory() {
        boxes_->setNextAnswer(QMessageBox::No);
        choose(QStringLiteral("Services"));
        QCOMPARE(stored(), Defaults());
        QVERIFY(Children(window_->parametersRoot()).contains(QStringLiteral("Services")));
    }

    // Changes the store first by deleting Device Info and adding Mine, so a reset has something to
    // undo. A No answer keeps those changes, and a Yes brings back the defaults in their order.
    void resetAsksFirst() {
        boxes_->setNextAnswer(QMessageBox::Yes);
        choose(QStringLiteral("Device Info"));
        answerAdd(QStringLiteral("Mine"), QStringLiteral("InternetGatewayDevice.X"));
        choose(QStringLiteral("Add Parameter"));
        const Values changed = stored();

        boxes_->clear();
        boxes_->setNextAnswer(QMessageBox::No);
        choose(QStringLiteral("Reset Parameters"));
        QCOMPARE(
            boxes_->boxes().first().text,
            QStringLiteral("Are you sure you want to reset parameters to their default values?"));
        QVERIFY(boxes_->boxes().first().buttons ==
                (QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel));
        QCOMPARE(stored(), changed);

        boxes_->setNextAnswer(QMessageBox::Yes);
        choose(QStringLiteral("Reset Parameters"));
        QCOMPARE(stored(), Defaults());
        QCOMPARE(Children(window_->parametersRoot()).size(), 12);
        QCOMPARE(Children(window_->parametersRoot()).first(), QStringLiteral("Device Info"));
        QVERIFY(!window_->categoryPaths().count("Mine"));
    }

    // A second window loading the same store shows its order: with Device Info removed, the next
    // default comes first, and the added category comes last.
    void storedListIsLoadedInOrder() {
        store_->remove("Device Info");
        store_->add("Whole", "InternetGatewayDevice");
        MainWindow other(*app_);
        ParameterMenu otherMenu(other, *store_);
        otherMenu.load();
        const QStringList children = Children(other.parametersRoot());
        QCOMPARE(children.first(), QStringLiteral("Device Config"));
        QCOMPARE(children.last(), QStringLiteral("Whole"));
        QCOMPARE(other.categoryPaths().at("Whole"), std::string("InternetGatewayDevice"));
    }

    // Checks the dialog's title and its starting texts, then saves a picture of it for a person to
    // look at.
    void addDialogLooksRight() {
        AddCategoryDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Add Parameter"));
        QCOMPARE(test::Child<QLineEdit>(dialog, "valueEdit")->text(),
                 QStringLiteral("InternetGatewayDevice."));
        QVERIFY(test::Child<QLineEdit>(dialog, "nameEdit")->text().isEmpty());
        dialog.show();
        dialog.grab().save(QStringLiteral("/tmp/halyard-param-add.png"));
    }
};

QTEST_MAIN(CategoryMenuTest)
#include "category_menu_test.moc"
