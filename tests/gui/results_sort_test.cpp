/*
 * Qt Test suite that sorts the results list by real mouse clicks on its header and checks the row
 * order, the sort arrow and the direction the window keeps for each column. The test environment
 * and application are made once, but each test gets a fresh main window in init(), so sort state
 * never carries over between tests. A test first loads rows through fill(), which sets the device
 * order, then clicks and reads back columns from the model. Clicks on one column go ascending,
 * then descending, then back to device order, and each column remembers its last direction.
 */
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/main/HalyardApplication.h"
#include "gui/main/MainWindow.h"
#include "gui/main/ResultsModel.h"
#include "gui/main/ResultsView.h"
#include "helpers/TestEnvironment.h"

using namespace halyard;

namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

}  // namespace

class ResultsSortTest : public QObject {
    Q_OBJECT

  private:
    // Members are destroyed in reverse order, so window_ is destroyed before app_, which the
    // window was built from.
    std::unique_ptr<test::TestEnvironment> env_;
    std::unique_ptr<HalyardApplication> app_;
    std::unique_ptr<MainWindow> window_;

    // The order of pairs given here is the device order that a third header click or View > Device
    // Order restores.
    void fill(const Rows& rows) {
        app_->results().clear();
        for (const auto& [name, value] : rows) app_->results().appendRow(name, value);
        // The model is refreshed after the table is edited, so it shows the new rows before any
        // check.
        window_->resultsModel()->refresh();
    }

    // A real click on the header section of this column.
    void clickHeader(int column) {
        QHeaderView* header = window_->resultsView()->horizontalHeader();
        // Five pixels right of the section's left edge and half the header's height keeps the
        // click inside the section rather than on its border.
        const QPoint at(header->sectionViewportPosition(column) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }

    // Reads the shown text of one column from top to bottom, so the checks see the model's current
    // order.
    QStringList column(int index) const {
        QStringList texts;
        ResultsModel* model = window_->resultsModel();
        for (int row = 0; row < model->rowCount(); ++row) {
            texts << model->index(row, index).data().toString();
        }
        return texts;
    }

    // -1 means no column shows an arrow.
    int arrowColumn() const { return window_->resultsView()->sortArrowColumn(); }
    bool arrowUp() const { return window_->resultsView()->sortArrowUp(); }

  private slots:
    void initTestCase() {
        env_ = std::make_unique<test::TestEnvironment>();
        app_ = std::make_unique<HalyardApplication>();
    }

    // Directions last as long as the window: each test starts afresh.
    void init() {
        window_ = std::make_unique<MainWindow>(*app_);
        // Operation requests reach a hook that does nothing with them.
        window_->setRunOperationHook([](const OperationRequest&) {});
        window_->show();
        // The header must be laid out before clickHeader computes a position from it.
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }
    // Dropping the window drops every column's direction, which is how init() gives each test a
    // fresh start.
    void cleanup() { window_.reset(); }

    void firstClickSortsAscendingWithTheArrowUp() {
        // Sorting by name gives a, b, c, and each value moves with its row, so the value column
        // reads 3, 2, 1.
        fill({{"b", "2"}, {"c", "1"}, {"a", "3"}});
        QCOMPARE(arrowColumn(), -1);
        clickHeader(0);
        QCOMPARE(column(0), (QStringList{"a", "b", "c"}));
        QCOMPARE(column(1), (QStringList{"3", "2", "1"}));
        QCOMPARE(arrowColumn(), 0);
        QVERIFY(arrowUp());
        QVERIFY(window_->sortAscending(0));
        QCOMPARE(window_->sortColumn(), 0);
        window_->grab().save(QStringLiteral("/tmp/halyard-sorted.png"));
    }

    // Each column keeps its own direction; numbers compare by their value.
    void eachColumnKeepsItsDirection() {
        fill({{"b", "2"}, {"c", "10"}, {"a", "9"}});
        clickHeader(0);
        clickHeader(1);
        // Compared as text, "10" would sort before "2", but compared by value the order is 2, 9,
        // 10.
        QCOMPARE(column(1), (QStringList{"2", "9", "10"}));
        QCOMPARE(arrowColumn(), 1);
        QVERIFY(arrowUp());
        clickHeader(1);
        QCOMPARE(column(1), (QStringList{"10", "9", "2"}));
        QVERIFY(!arrowUp());
        clickHeader(0);
        QCOMPARE(column(0), (QStringList{"a", "b", "c"}));
        QVERIFY(arrowUp());
        clickHeader(1);  // back to the value column: still down
        QCOMPARE(column(1), (QStringList{"10", "9", "2"}));
        QVERIFY(!arrowUp());
        QVERIFY(window_->sortAscending(0));
        QVERIFY(!window_->sortAscending(1));
    }

    // The third click on a column, or View > Device Order, shows the rows as
    // the device gave them, with no arrow; the next click sorts again.
    void deviceOrderComesBack() {
        const QStringList reported{"Host.10", "Host.2", "Host.1", "Host.9"};
        fill({{"Host.10", ""}, {"Host.2", ""}, {"Host.1", ""}, {"Host.9", ""}});
        clickHeader(0);
        // The numeric last segment compares by value, so Host.9 comes before Host.10.
        QCOMPARE(column(0), (QStringList{"Host.1", "Host.2", "Host.9", "Host.10"}));
        clickHeader(0);
        QCOMPARE(column(0), (QStringList{"Host.10", "Host.9", "Host.2", "Host.1"}));
        clickHeader(0);
        QCOMPARE(column(0), reported);
        QCOMPARE(arrowColumn(), -1);
        QCOMPARE(window_->sortColumn(), -1);
        clickHeader(0);  // the column kept its last direction
        QCOMPARE(column(0), (QStringList{"Host.10", "Host.9", "Host.2", "Host.1"}));
        QCOMPARE(arrowColumn(), 0);

        // Searches every menu of the bar for the entry by its text. If the text appears more than
        // once, the last match wins.
        QAction* deviceOrder = nullptr;
        for (QAction* action :
             window_->findChild<QMenuBar*>(QStringLiteral("menuBar"))->actions()) {
            if (!action->menu()) continue;
            for (QAction* entry : action->menu()->actions()) {
                if (entry->text() == QStringLiteral("&Device Order")) deviceOrder = entry;
            }
        }
        QVERIFY(deviceOrder);
        deviceOrder->trigger();
        QCOMPARE(column(0), reported);
        QCOMPARE(arrowColumn(), -1);
    }

    void letterCaseTiesKeepTheirOrder() {
        // "abc", "ABC" and "abC" compare equal when case is ignored, so they keep their order of
        // insertion (values 1, 3, 4), and "Abd" follows because d sorts after c.
        fill({{"abc", "1"}, {"Abd", "2"}, {"ABC", "3"}, {"abC", "4"}});
        clickHeader(0);
        QCOMPARE(column(0), (QStringList{"abc", "ABC", "abC", "Abd"}));
        QCOMPARE(column(1), (QStringList{"1", "3", "4", "2"}));
    }

    // Capitals compare as small letters, so "_" (0x5F) comes before all of them.
    void underscoreSortsBeforeEveryLetter() {
        // "[" and "_" both sort before every letter once capitals are treated as small letters,
        // and "[" sorts before "_".
        fill({{"Device.Zeta", ""},
              {"Device.alpha", ""},
              {"Device._hidden", ""},
              {"Device.Beta", ""},
              {"Device.[x", ""}});
        clickHeader(0);
        QCOMPARE(column(0), (QStringList{"Device.[x", "Device._hidden", "Device.alpha",
                                         "Device.Beta", "Device.Zeta"}));
    }

    void emptyListStillTurnsTheArrowAndTheDirection() {
        // Even with no rows, the clicks still cycle the arrow from up to down to none, and the
        // direction is stored.
        fill({});
        clickHeader(1);
        QCOMPARE(arrowColumn(), 1);
        QVERIFY(arrowUp());
        clickHeader(1);
        QVERIFY(!arrowUp());
        QVERIFY(!window_->sortAscending(1));
        clickHeader(1);
        QCOMPARE(arrowColumn(), -1);
    }

    // A run started from the tree empties the list and takes the arrow away;
    // the column keeps its direction for the next header click.
    void treeClickClearsTheArrowButKeepsTheDirection() {
        fill({{"b", ""}, {"a", ""}});
        clickHeader(0);
        clickHeader(0);
        QCOMPARE(arrowColumn(), 0);

        QTreeWidget* tree = window_->tree();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(window_->parametersRoot()->child(0)).center());
        QCOMPARE(arrowColumn(), -1);
        QCOMPARE(window_->resultsModel()->rowCount(), 0);
        // After the two clicks, column 0 was descending, and the run that emptied the list left
        // that direction in place.
        QVERIFY(!window_->sortAscending(0));

        fill({{"a", ""}, {"c", ""}, {"b", ""}});
        QCOMPARE(column(0), (QStringList{"a", "c", "b"}));  // as reported, no arrow
        clickHeader(0);
        // With no arrow showing, the first click uses the kept descending direction.
        QCOMPARE(column(0), (QStringList{"c", "b", "a"}));
        QVERIFY(!arrowUp());
    }

    // A large list is shown in its new order by one model reset, not by a
    // change signal per row.
    void largeListResetsTheModelOnce() {
        app_->results().clear();
        // All 100000 rows are appended inside one edit call, with the space reserved first.
        app_->results().edit([](ResultsTable::Editor& table) {
            table.reserve(100000);
            for (int i = 0; i < 100000; ++i) {
                table.appendRow("InternetGatewayDevice.Hosts.Host." + std::to_string(i) + ".Name",
                                std::to_string(100000 - i));
            }
        });
        // The refresh comes before the spies are made, so its own reset is not counted.
        window_->resultsModel()->refresh();
        QSignalSpy resets(window_->resultsModel(), &QAbstractItemModel::modelReset);
        QSignalSpy changes(window_->resultsModel(), &QAbstractItemModel::dataChanged);
        QSignalSpy layouts(window_->resultsModel(), &QAbstractItemModel::layoutChanged);
        clickHeader(1);
        QCOMPARE(resets.count(), 1);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(layouts.count(), 0);
        QCOMPARE(window_->resultsModel()->rowCount(), 100000);
        // Values are 100000 - i, so i = 99999 gives "1" and i = 99998 gives "2". Ascending by
        // value therefore puts "1" and then "2" at the top.
        QCOMPARE(window_->resultsModel()->index(0, 1).data().toString(), QStringLiteral("1"));
        QCOMPARE(window_->resultsModel()->index(1, 1).data().toString(), QStringLiteral("2"));
    }
};

// QTEST_MAIN supplies main(), and the moc include is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_MAIN(ResultsSortTest)
#include "results_sort_test.moc"
