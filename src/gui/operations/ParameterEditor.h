#pragma once

#include <QString>
#include <QWidget>
#include <functional>

#include "cwmp/OperationRequest.h"

class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace halyard {

class ParameterTypes;

// The "Parameter" page of the value editor: one row of the results list in a
// larger form, buttons to step through the rows, and "Change Parameter
// Value", which sends the value as typed for rows with the writable mark.
class ParameterEditor : public QWidget {
    Q_OBJECT
  public:
    using Run = std::function<void(const OperationRequest&)>;

    // `resultsList` shows the rows (column 0 name, column 1 value, a
    // decoration on column 0 for the writable mark); `rowIndex` is the row shown.
    ParameterEditor(QTableView* resultsList, const ParameterTypes& types, Run run, int rowIndex,
                    QWidget* parent = nullptr);

    int rowIndex() const { return rowIndex_; }

    // The value text as the page shows it: "&#10;" as a line break, "&quot;",
    // "&lt;" and "&gt;" as their characters; nothing else replaced.
    static QString showableValue(QString value);

  public slots:
    void previousRow();
    void nextRow();
    void changeValue();

  private:
    void fillFromRow();
    void moveTo(int row);
    int rowCount() const;

    QTableView* resultsList_;
    const ParameterTypes& types_;
    Run run_;
    int rowIndex_;
    QPlainTextEdit* name_ = nullptr;
    QString nameText_;  // the row's name as it is, without the shown breaks
    QPlainTextEdit* value_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* change_ = nullptr;
};

}  // namespace halyard
