/*
 * Checks how ResultsModel presents a ResultsTable to views. It has two headed columns, and each
 * cell and the writable mark are read from the table whenever they are asked for. refresh() turns
 * table changes into signals: one rowsInserted for appended rows, dataChanged for changed values,
 * and a reset when the table was emptied or reordered. Polling runs refresh on a timer, and
 * ResultsView sets and clears a sort arrow by column. Each case builds its own table and model,
 * with no application object.
 */
#include <QSignalSpy>
#include <QtTest>

#include "gui/main/ResultsModel.h"
#include "gui/main/ResultsView.h"

using namespace halyard;

class ResultsModelTest : public QObject {
    Q_OBJECT

  private slots:
    void headersAndCells() {
        ResultsTable table;
        table.appendRow("InternetGatewayDevice.DeviceInfo.Manufacturer", "Corvane");
        // appendRow returns the new row's index, which goes straight to setWritable.
        table.setWritable(table.appendRow("InternetGatewayDevice.Time.NTPServer1", "pool.ntp.org"));
        ResultsModel model(table);
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Value"));
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.index(1, 0).data().toString(),
                 QStringLiteral("InternetGatewayDevice.Time.NTPServer1"));
        QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("pool.ntp.org"));
        // Only writable rows carry the mark, and only in the name column.
        QVERIFY(!model.index(0, 0).data(Qt::DecorationRole).isValid());
        // The mark is drawn from SVG, which needs the SVG image plugin at run time.
        QVERIFY(!model.index(1, 0).data(Qt::DecorationRole).value<QIcon>().pixmap(16, 16).isNull());
        QVERIFY(!model.index(1, 1).data(Qt::DecorationRole).isValid());
    }

    void newRowsArriveAsOneInsertion() {
        ResultsTable table;
        table.appendRow("A.first", "");
        ResultsModel model(table);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        // A thousand appends and one value change happen between two refreshes.
        for (int i = 0; i < 1000; ++i) table.appendRow("A.row" + std::to_string(i), "");
        table.setValue(0, "filled");
        model.refresh();

        QCOMPARE(inserted.size(), 1);
        // The arguments are parent, first and last: rows 1 through 1000, since row 0 already
        // existed when the model was built.
        QCOMPARE(inserted[0][1].toInt(), 1);
        QCOMPARE(inserted[0][2].toInt(), 1000);
        QCOMPARE(reset.size(), 0);
        // The single value change gives one dataChanged, and the appends cause no reset.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("filled"));

        model.refresh();  // nothing new: nothing emitted
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(changed.size(), 1);
    }

    // The model keeps no copy of the rows: a cell shows what the table holds
    // now; a refresh repaints changed values without a reset, and new rows
    // alone repaint nothing already shown.
    void cellsComeFromTheTable() {
        ResultsTable table;
        table.appendRow("A.one", "1");
        table.appendRow("A.two", "2");
        ResultsModel model(table);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        table.setValue(1, "two");
        table.setWritable(0);
        QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("two"));
        // The mark shows before any refresh, because the cell reads the table's current flag.
        QVERIFY(model.index(0, 0).data(Qt::DecorationRole).isValid());
        model.refresh();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(inserted.size(), 0);

        table.appendRow("A.three", "3");
        model.refresh();
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(reset.size(), 0);
        QCOMPARE(model.index(2, 0).data().toString(), QStringLiteral("A.three"));
    }

    // Rows emptied by another thread before the next refresh show as empty
    // cells until it comes.
    void rowsGoneBeforeTheRefreshShowEmpty() {
        ResultsTable table;
        table.appendRow("A.one", "1");
        table.appendRow("A.two", "2");
        ResultsModel model(table);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        table.clear();
        QCOMPARE(model.rowCount(), 2);
        // Row 1 lies past the table's end now, so both roles give an invalid value.
        QVERIFY(!model.index(1, 0).data().isValid());
        QVERIFY(!model.index(1, 0).data(Qt::DecorationRole).isValid());
        model.refresh();
        // The shrink is reported as a reset, not as a removal of rows.
        QCOMPARE(reset.size(), 1);
        QCOMPARE(model.rowCount(), 0);
    }

    void clearingAndSortingReset() {
        ResultsTable table;
        table.appendRow("b", "2");
        table.appendRow("a", "1");
        ResultsModel model(table);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // Sorting by column 0 in ascending order moves existing rows, which refresh reports as a
        // reset.
        table.sort(0, true);
        model.refresh();
        QCOMPARE(reset.size(), 1);
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("a"));
        // clearResults empties the table itself and resets the model at once, without a refresh.
        model.clearResults();
        QCOMPARE(reset.size(), 2);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(table.rowCount(), 0u);
    }

    void pollingPicksUpRows() {
        ResultsTable table;
        ResultsModel model(table);
        // A 10 ms interval; QTRY_COMPARE waits until a timed refresh has picked up the appended
        // row.
        model.startPolling(10);
        table.appendRow("x", "y");
        QTRY_COMPARE(model.rowCount(), 1);
        model.stopPolling();
        QVERIFY(!model.polling());
    }

    void sortArrowShowsAndClears() {
        ResultsView view;
        ResultsTable table;
        ResultsModel model(table);
        view.setModel(&model);
        // -1 means that no column shows an arrow, and setting -1 clears it again.
        QCOMPARE(view.sortArrowColumn(), -1);
        view.setSortArrow(1, false);
        QCOMPARE(view.sortArrowColumn(), 1);
        view.setSortArrow(-1, false);
        QCOMPARE(view.sortArrowColumn(), -1);
    }
};

QTEST_MAIN(ResultsModelTest)
#include "results_model_test.moc"
