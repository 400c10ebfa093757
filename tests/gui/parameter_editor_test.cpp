// The value editor: row stepping, the writable-mark gate, the shown value and
// the request built from it, recorded through the main window's runOperation hook.
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>
#include <memory>
#include <vector>

#include "gui/main/HalyardApplication.h"
#include "gui/main/MainWindow.h"
#include "gui/main/ResultsModel.h"
#include "gui/main/ResultsView.h"
#include "gui/operations/OperationDialogs.h"
#include "gui/operations/ParameterEditor.h"
#include "gui/operations/ParameterPropertiesSheet.h"
#include "helpers/Child.h"
#include "helpers/TestEnvironment.h"

using namespace halyard;

// Shares one window across all cases. Every request the window would run goes into requests_
// through the hook set in initTestCase, so the cases compare what would be sent.
class ParameterEditorTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<test::TestEnvironment> env_;
    std::unique_ptr<HalyardApplication> app_;
    std::unique_ptr<MainWindow> window_;
    // Filled in call order by the runOperation hook and emptied after each case by cleanup.
    std::vector<OperationRequest> requests_;

    // Replaces the shown rows. clearResults empties the table, each row is appended and marked if
    // writable, using the index appendRow returns, and refresh then lets the view see the new
    // rows.
    void setRows(const std::vector<ResultRow>& rows) {
        window_->resultsModel()->clearResults();
        for (const auto& row : rows) {
            const auto index = app_->results().appendRow(row.name, row.value);
            if (row.writable) app_->results().setWritable(index);
        }
        window_->resultsModel()->refresh();
    }

    // Selects the row and double-clicks it; `work` gets the open sheet.
    void doubleClick(int row, const std::function<void(ParameterPropertiesSheet&)>& work) {
        ResultsView* view = window_->resultsView();
        const QModelIndex index = view->model()->index(row, 0);
        // ClearAndSelect with Rows leaves this as the only selected row. The sheet opens only for
        // a selected row, as noSelectedRowOpensNothing checks.
        view->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // The hook set here receives the sheet when it opens. It runs work, then clicks Close and
        // returns the sheet's result, so every case ends with the sheet closed.
        ParameterPropertiesSheet::Modal::set([&](ParameterPropertiesSheet& sheet) {
            work(sheet);
            test::Child<QPushButton>(sheet, "closeButton")->click();
            return sheet.result();
        });
        // The checks that follow each doubleClick call rely on work having already run by the time
        // this returns.
        emit view->doubleClicked(index);
    }

    // Rows 0 and 2 are writable and row 1 is not, so stepping passes an unmarked row that lies
    // between two marked ones.
    static std::vector<ResultRow> ThreeRows() {
        return {{"InternetGatewayDevice.A", "first", true},
                {"InternetGatewayDevice.B", "second", false},
                {"InternetGatewayDevice.C", "third", true}};
    }

  private slots:
    void initTestCase() {
        env_ = std::make_unique<test::TestEnvironment>();
        app_ = std::make_unique<HalyardApplication>();
        window_ = std::make_unique<MainWindow>(*app_);
        // Records each request instead of starting an operation.
        window_->setRunOperationHook(
            [this](const OperationRequest& request) { requests_.push_back(request); });
        // Installs the operation dialogs with the application's parameter types; the type sent
        // with a change comes from these types.
        InstallOperationDialogs(*window_, app_->parameterTypes());
    }

    void cleanup() {
        requests_.clear();
        // Clearing the hook keeps a later double-click from calling an earlier case's lambda,
        // whose captured locals no longer exist.
        ParameterPropertiesSheet::Modal::set({});
    }

    void sheetShowsOnePageAndOnlyClose() {
        int opened = 0;
        setRows(ThreeRows());
        doubleClick(1, [&](ParameterPropertiesSheet& sheet) {
            ++opened;
            QCOMPARE(sheet.windowTitle(), QStringLiteral("Parameter Properties"));
            auto* tabs = sheet.findChild<QTabWidget*>();
            QVERIFY(tabs);
            QCOMPARE(tabs->count(), 1);
            QCOMPARE(tabs->tabText(0), QStringLiteral("Parameter"));
            QCOMPARE(sheet.findChildren<QPushButton*>().size(), 4);  // prev, next, change, Close
            QCOMPARE(test::Child<QPushButton>(sheet, "closeButton")->text(),
                     QStringLiteral("Close"));
            QPlainTextEdit* nameEdit = test::Child<QPlainTextEdit>(sheet, "nameEdit");
            // Shown with a break after each dot, so a long name wraps between its parts.
            QCOMPARE(nameEdit->toPlainText(), QStringLiteral("InternetGatewayDevice.\u200bB"));
            QVERIFY(nameEdit->isReadOnly());
        });
        QCOMPARE(opened, 1);
    }

    // The index is valid, but the selection is cleared first, so the hook must never be reached.
    void noSelectedRowOpensNothing() {
        int opened = 0;
        setRows(ThreeRows());
        ParameterPropertiesSheet::Modal::set([&](ParameterPropertiesSheet&) {
            ++opened;
            return 0;
        });
        window_->resultsView()->clearSelection();
        emit window_->resultsView()->doubleClicked(window_->resultsModel()->index(0, 0));
        QCOMPARE(opened, 0);
    }

    void rowButtonsByPosition() {
        struct Case {
            std::vector<ResultRow> rows;
            int row;
            bool previous, next;
        };
        // Previous is disabled on the first row and Next on the last, and a single row disables
        // both.
        const std::vector<Case> cases = {
            {ThreeRows(), 0, false, true},
            {ThreeRows(), 1, true, true},
            {ThreeRows(), 2, true, false},
            {{{"InternetGatewayDevice.Only", "x", true}}, 0, false, false},
        };
        for (const Case& c : cases) {
            setRows(c.rows);
            doubleClick(c.row, [&](ParameterPropertiesSheet& sheet) {
                QCOMPARE(test::Child<QPushButton>(sheet, "previousButton")->isEnabled(),
                         c.previous);
                QCOMPARE(test::Child<QPushButton>(sheet, "nextButton")->isEnabled(), c.next);
            });
        }
    }

    // Stepping moves the page and the view's selection together, and the change button follows
    // each row's writable mark. The path runs 0, 1, 2, then back to 0, then forward to 1.
    void steppingFollowsTheSelectionAndTheMark() {
        setRows(ThreeRows());
        doubleClick(0, [&](ParameterPropertiesSheet& sheet) {
            ParameterEditor* page = test::Child<ParameterEditor>(sheet, "parameterEditor");
            QPushButton* previous = test::Child<QPushButton>(*page, "previousButton");
            QPushButton* next = test::Child<QPushButton>(*page, "nextButton");
            QPushButton* change = test::Child<QPushButton>(*page, "changeButton");
            QVERIFY(change->isEnabled());
            next->click();
            QCOMPARE(page->rowIndex(), 1);
            // The zero-width spaces added for wrapping are removed before the name is compared.
            QCOMPARE(
                test::Child<QPlainTextEdit>(*page, "nameEdit")->toPlainText().remove(QChar(0x200b)),
                QStringLiteral("InternetGatewayDevice.B"));
            QCOMPARE(test::Child<QPlainTextEdit>(*page, "valueEdit")->toPlainText(),
                     QStringLiteral("second"));
            QVERIFY(!change->isEnabled());  // no writable mark
            // The view's selection moves with each step and stays on a single row.
            QCOMPARE(window_->resultsView()->selectedRow(), 1);
            QCOMPARE(window_->resultsView()->selectionModel()->selectedRows().size(), 1);
            next->click();
            QCOMPARE(page->rowIndex(), 2);
            QVERIFY(change->isEnabled());
            QVERIFY(!next->isEnabled());
            next->click();  // a disabled step changes nothing
            QCOMPARE(page->rowIndex(), 2);
            previous->click();
            previous->click();
            QCOMPARE(page->rowIndex(), 0);
            QVERIFY(!previous->isEnabled());
            // Leaves the page on row 1, so the check after closing can show that the selection
            // stayed where the editor was.
            next->click();
        });
        // After closing, the last row shown is the selected one.
        QCOMPARE(window_->resultsView()->selectedRow(), 1);
        // Stepping and closing send nothing.
        QVERIFY(requests_.empty());
    }

    // Only &#10;, &lt;, &gt; and &quot; become characters; &amp; and any other entity stay as
    // written. The order row shows that nothing is decoded twice: &amp;lt; stays as it is and
    // never becomes <.
    void shownValueReplacements_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        // lines is the editor's expected block count, which is 2 only where &#10; became a real
        // line break.
        QTest::addColumn<int>("lines");
        QTest::newRow("line break") << "one&#10;two"
                                    << "one\ntwo" << 2;
        QTest::newRow("angle brackets") << "&lt;b&gt;"
                                        << "<b>" << 1;
        QTest::newRow("quote") << "say &quot;hi&quot;"
                               << "say \"hi\"" << 1;
        QTest::newRow("ampersand unchanged") << "a &amp; b"
                                             << "a &amp; b" << 1;
        QTest::newRow("other entity unchanged") << "&#13;&apos;"
                                                << "&#13;&apos;" << 1;
        QTest::newRow("order") << "&amp;lt;"
                               << "&amp;lt;" << 1;
    }

    void shownValueReplacements() {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QFETCH(int, lines);
        // One writable row holding the raw value; the editor must show the decoded form.
        setRows({{"InternetGatewayDevice.V", value.toStdString(), true}});
        doubleClick(0, [&](ParameterPropertiesSheet& sheet) {
            QPlainTextEdit* valueEdit = test::Child<QPlainTextEdit>(sheet, "valueEdit");
            QCOMPARE(valueEdit->toPlainText(), shown);
            QCOMPARE(valueEdit->document()->blockCount(), lines);
        });
    }

    // Three clicks give three requests. The first sends the text as shown, so old&#10;text goes
    // out with a real line break. The second sends the typed text without any entity encoding. The
    // third, made after stepping, sends a row that has no known type.
    void changeSendsNameTypeAndValueAsTyped() {
        setRows({{"InternetGatewayDevice.Known", "old&#10;text", true},
                 {"InternetGatewayDevice.Unknown", "1", true}});
        // Only the first name gets a type, so the second row shows what is sent without one: an
        // empty setType.
        app_->parameterTypes().set("InternetGatewayDevice.Known", "xsd:string");
        doubleClick(0, [&](ParameterPropertiesSheet& sheet) {
            ParameterEditor* page = test::Child<ParameterEditor>(sheet, "parameterEditor");
            QPushButton* change = test::Child<QPushButton>(*page, "changeButton");
            change->click();  // as shown: the line break is not turned back
            test::Child<QPlainTextEdit>(*page, "valueEdit")
                ->setPlainText(QStringLiteral("<new> & \"value\""));
            change->click();
            test::Child<QPushButton>(*page, "nextButton")->click();
            change->click();
            // The editor stays on its row and the list keeps its old value.
            QCOMPARE(page->rowIndex(), 1);
        });
        // One request per click on Change, in click order.
        QCOMPARE(requests_.size(), std::size_t(3));
        const OperationRequest& first = requests_[0];
        QCOMPARE(first.caption, std::string("Wait while setting CPE parameter..."));
        QCOMPARE(first.setName, std::string("InternetGatewayDevice.Known"));
        QCOMPARE(first.setType, std::string("xsd:string"));
        QCOMPARE(first.setValue, std::string("old\ntext"));
        QCOMPARE(requests_[1].setValue, std::string("<new> & \"value\""));
        QCOMPARE(requests_[2].setName, std::string("InternetGatewayDevice.Unknown"));
        QCOMPARE(requests_[2].setType, std::string());
        QCOMPARE(requests_[2].setValue, std::string("1"));
        // A set request leaves the fields of the other operations empty.
        QVERIFY(requests_[2].parameterPath.empty() && requests_[2].pingRequest.empty());
        QCOMPARE(app_->results().row(0).value, std::string("old&#10;text"));
    }

    // An unmarked row: the button is disabled, and clicking it anyway sends nothing.
    void withoutTheMarkNothingIsSent() {
        setRows({{"InternetGatewayDevice.ReadOnly", "v", false}});
        doubleClick(0, [&](ParameterPropertiesSheet& sheet) {
            QPushButton* change = test::Child<QPushButton>(sheet, "changeButton");
            QVERIFY(!change->isEnabled());
            change->click();
        });
        QVERIFY(requests_.empty());
    }
};

QTEST_MAIN(ParameterEditorTest)
#include "parameter_editor_test.moc"
