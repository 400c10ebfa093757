/*
 * Drives the main window's search box against a fixed table of five result rows. It checks which
 * row ends up selected, what text stays in the box, the not-found note, where focus goes, the
 * clickable label, the match filter and scrolling. One application and window are built once in
 * initTestCase. init refills the same rows 0 to 4 and clears the selection before every test
 * function, so the row numbers in the checks always refer to that order. Widgets are reached
 * through test::Child with the names searchEdit, searchNote and filterCheck, so those names must
 * stay as they are in the window.
 */
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QtTest>
#include <memory>

#include "gui/main/HalyardApplication.h"
#include "gui/main/MainWindow.h"
#include "gui/main/ResultsModel.h"
#include "gui/main/ResultsView.h"
#include "helpers/Child.h"
#include "helpers/TestEnvironment.h"

using namespace halyard;

class SearchTest : public QObject {
    Q_OBJECT

  private:
    // Created before the application and not reset in cleanupTestCase, so it is destroyed only
    // with the test object, after the window and the application.
    std::unique_ptr<test::TestEnvironment> env_;
    std::unique_ptr<HalyardApplication> app_;
    std::unique_ptr<MainWindow> window_;

    // -1 means that no row is selected, which is what the no-match and empty-list cases expect.
    int selectedRow() const { return window_->resultsView()->selectedRow(); }
    // Makes the given row the current index and the only selected row. search() uses it to set up
    // a selection before typing.
    void select(int row) {
        window_->resultsView()->selectionModel()->setCurrentIndex(
            window_->resultsModel()->index(row, 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // setText replaces whatever text a previous test left in the box. Focus goes to the edit
    // before Return, and search() then checks that focus has moved on to the results view.
    void typeAndPressEnter(const QString& text) {
        QLineEdit* searchEdit = test::Child<QLineEdit>(*window_, "searchEdit");
        searchEdit->setFocus();
        searchEdit->setText(text);
        QTest::keyClick(searchEdit, Qt::Key_Return);
    }

  private slots:
    // qWaitForWindowExposed makes sure the window is on screen before any focus or visualRect
    // check relies on it.
    void initTestCase() {
        env_ = std::make_unique<test::TestEnvironment>();
        app_ = std::make_unique<HalyardApplication>();
        window_ = std::make_unique<MainWindow>(*app_);
        window_->setDeviceNames({"gateway"});
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    // Rows by index are 0 Manufacturer, 1 ModelName, 2 SerialNumber, 3 Description and 4 UpTime.
    // Row 0's value and row 3's value hold the same word in different letter case, which the
    // first-match and filter checks rely on.
    void init() {
        auto& table = app_->results();
        table.clear();
        table.appendRow("InternetGatewayDevice.DeviceInfo.Manufacturer", "Corvane");
        table.appendRow("InternetGatewayDevice.DeviceInfo.ModelName", "HG-200");
        table.appendRow("InternetGatewayDevice.DeviceInfo.SerialNumber", "ABC123");
        table.appendRow("InternetGatewayDevice.DeviceInfo.Description", "corvane home gateway");
        table.appendRow("InternetGatewayDevice.DeviceInfo.UpTime", "3600");
        // refresh makes the model show the rows just appended. Clearing the selection afterwards
        // stops a previous test's selection from carrying over.
        window_->resultsModel()->refresh();
        window_->resultsView()->clearSelection();
    }

    // The window is destroyed before the application it was built with.
    void cleanupTestCase() {
        window_.reset();
        app_.reset();
    }

    // Each data row gives the typed text, the row selected before typing (-1 for none) and the row
    // that must be selected afterwards. For example, "uptime" with row 1 selected lands on row 4,
    // because only UpTime's name holds that text. "nothing-like-this" with row 2 selected ends at
    // -1, and an empty text leaves row 3 selected.
    void search_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selectedBefore");
        QTest::addColumn<int>("expected");

        QTest::newRow("name, other case") << "MODELname" << -1 << 1;
        QTest::newRow("value, other case") << "abc1" << -1 << 2;
        // The text matches the values of both row 0 and row 3. The expected 0 shows that the
        // earlier row wins.
        QTest::newRow("first match only, by value") << "CORVANE" << -1 << 0;
        QTest::newRow("later match replaces selection") << "uptime" << 1 << 4;
        // The digits match only UpTime's value, so the selection moves from row 0 to row 4.
        QTest::newRow("value digits") << "3600" << 0 << 4;
        QTest::newRow("no match clears selection") << "nothing-like-this" << 2 << -1;
        QTest::newRow("empty search keeps selection") << "" << 3 << 3;
    }

    void search() {
        QFETCH(QString, text);
        QFETCH(int, selectedBefore);
        QFETCH(int, expected);
        // Only a non-negative value sets a selection; for -1, init has already cleared it.
        if (selectedBefore >= 0) select(selectedBefore);

        typeAndPressEnter(text);

        QCOMPARE(selectedRow(), expected);
        // The text stays for the next Enter; a miss is said.
        QCOMPARE(test::Child<QLineEdit>(*window_, "searchEdit")->text(), text);
        // The note reads Not found only for a non-empty text that selects nothing. A hit or an
        // empty search leaves the note empty.
        QCOMPARE(test::Child<QLabel>(*window_, "searchNote")->text(),
                 expected < 0 && !text.isEmpty() ? QStringLiteral("Not found") : QString());
        // QTRY_VERIFY polls, because focus may move to the view only after the key event has been
        // handled.
        QTRY_VERIFY(window_->resultsView()->hasFocus());
    }

    void clickOnSearchLinkSearches() {
        QLabel* link = nullptr;
        // The label is found by its visible text, so if several labels read Search:, the last one
        // found is the one clicked.
        for (auto* label : window_->findChildren<QLabel*>()) {
            if (label->text() == QStringLiteral("Search:")) link = label;
        }
        QVERIFY(link);
        test::Child<QLineEdit>(*window_, "searchEdit")->setText(QStringLiteral("serial"));
        // With serial already in the edit, the click must select row 2 (SerialNumber) and leave
        // the text in place.
        QTest::mouseClick(link, Qt::LeftButton);
        QCOMPARE(selectedRow(), 2);
        QCOMPARE(test::Child<QLineEdit>(*window_, "searchEdit")->text(), QStringLiteral("serial"));
    }

    // With no rows, the search must select nothing and still keep the typed text.
    void emptyListFindsNothing() {
        app_->results().clear();
        window_->resultsModel()->refresh();
        typeAndPressEnter(QStringLiteral("corvane"));
        QCOMPARE(selectedRow(), -1);
        QCOMPARE(test::Child<QLineEdit>(*window_, "searchEdit")->text(), QStringLiteral("corvane"));
    }

    // "Only matching" hides the rows whose name and value lack the text;
    // unticked, every row shows again.
    void onlyMatchingFiltersTheList() {
        QCheckBox* filter = test::Child<QCheckBox>(*window_, "filterCheck");
        typeAndPressEnter(QStringLiteral("corvane"));
        // The filter is ticked after the search, so it works on the text already in the edit; only
        // rows 0 and 3 should stay visible.
        filter->setChecked(true);
        QStringList shown;
        for (int row = 0; row < window_->resultsModel()->rowCount(); ++row) {
            if (!window_->resultsView()->isRowHidden(row)) {
                shown << window_->resultsModel()->index(row, 0).data().toString();
            }
        }
        QCOMPARE(shown, (QStringList{"InternetGatewayDevice.DeviceInfo.Manufacturer",
                                     "InternetGatewayDevice.DeviceInfo.Description"}));
        // Enter again goes to the next shown match.
        typeAndPressEnter(QStringLiteral("corvane"));
        // The first Enter selected row 0, so the second one moves on to row 3, the next visible
        // match.
        QCOMPARE(selectedRow(), 3);
        filter->setChecked(false);
        for (int row = 0; row < window_->resultsModel()->rowCount(); ++row) {
            QVERIFY(!window_->resultsView()->isRowHidden(row));
        }
    }

    void matchIsScrolledIntoView() {
        auto& table = app_->results();
        // Init's 5 rows plus 500 fillers put the needle row at index 505, far below the viewport
        // after scrollToTop.
        for (int i = 0; i < 500; ++i) {
            table.appendRow("InternetGatewayDevice.Filler." + std::to_string(i), "x");
        }
        table.appendRow("InternetGatewayDevice.Last.Needle", "found");
        window_->resultsModel()->refresh();
        window_->resultsView()->scrollToTop();

        typeAndPressEnter(QStringLiteral("needle"));

        const int row = window_->resultsModel()->rowCount() - 1;
        QCOMPARE(selectedRow(), row);
        const QRect visible = window_->resultsView()->viewport()->rect();
        const QRect cell =
            window_->resultsView()->visualRect(window_->resultsModel()->index(row, 0));
        // The check passes only if the search scrolled the view so that the match's first cell
        // overlaps the viewport.
        QVERIFY(visible.intersects(cell));
    }
};

QTEST_MAIN(SearchTest)
#include "search_test.moc"
