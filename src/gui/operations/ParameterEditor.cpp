/*
 * Shows one row of the results table in an editable page. fillFromRow copies the row's name and
 * value into the page, moveTo moves the table's selection and rowIndex_ together, and changeValue
 * sends the typed value as a set request through the run callback. Row bounds are checked against
 * the model's current row count on every step. The name is displayed with break marks after each
 * dot but kept without them in nameText_, and nameText_ is what gets sent.
 */
#include "gui/operations/ParameterEditor.h"

#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>

#include "cwmp/ParameterTypes.h"
#include "session/OperationRequests.h"

namespace halyard {

namespace {

// Shows a name with a break after each dot; what is copied from it is the
// name as it is, without the break marks.
class DottedNameView : public QPlainTextEdit {
  public:
    using QPlainTextEdit::QPlainTextEdit;

  protected:
    QMimeData* createMimeDataFromSelection() const override {
        auto* mime = new QMimeData;
        QString text = textCursor().selectedText();
        // Strips the marks fillFromRow inserted after each dot, so copying from the name gives the
        // dotted name as it is sent.
        text.remove(QChar(0x200b));
        mime->setText(text);
        return mime;
    }
};

}  // namespace

ParameterEditor::ParameterEditor(QTableView* resultsList, const ParameterTypes& types, Run run,
                                 int rowIndex, QWidget* parent)
    : QWidget(parent),
      resultsList_(resultsList),
      types_(types),
      run_(std::move(run)),
      rowIndex_(rowIndex) {
    name_ = new DottedNameView(this);
    name_->setReadOnly(true);
    name_->setFixedHeight(48);
    previous_ = new QPushButton(style()->standardIcon(QStyle::SP_ArrowUp), QString(), this);
    next_ = new QPushButton(style()->standardIcon(QStyle::SP_ArrowDown), QString(), this);
    previous_->setToolTip(QStringLiteral("Previous"));
    next_->setToolTip(QStringLiteral("Next"));
    value_ = new QPlainTextEdit(this);
    change_ = new QPushButton(QStringLiteral("Change Parameter Value"), this);
    // With autoDefault off, none of these buttons becomes the default button of the containing
    // dialog, so Enter does not press them.
    for (QPushButton* button : {previous_, next_, change_}) button->setAutoDefault(false);
    name_->setObjectName(QStringLiteral("nameEdit"));
    value_->setObjectName(QStringLiteral("valueEdit"));
    previous_->setObjectName(QStringLiteral("previousButton"));
    next_->setObjectName(QStringLiteral("nextButton"));
    change_->setObjectName(QStringLiteral("changeButton"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Parameter Name:"), this), 0, 0);
    // The name spans grid rows 1 and 2 so the up and down buttons stack beside it.
    grid->addWidget(name_, 1, 0, 2, 1);
    grid->addWidget(previous_, 1, 1);
    grid->addWidget(next_, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Parameter Value:"), this), 3, 0, 1, 2);
    grid->addWidget(value_, 4, 0, 1, 2);
    grid->addWidget(change_, 5, 0, 1, 2, Qt::AlignRight);
    grid->setRowStretch(4, 1);

    connect(previous_, &QPushButton::clicked, this, &ParameterEditor::previousRow);
    connect(next_, &QPushButton::clicked, this, &ParameterEditor::nextRow);
    connect(change_, &QPushButton::clicked, this, &ParameterEditor::changeValue);
    // Called last, once every widget it updates exists.
    fillFromRow();
}

QString ParameterEditor::showableValue(QString value) {
    // A line break shows as one on this platform; the order matters for
    // texts such as "&amp;lt;", which stays as it is.
    value.replace(QStringLiteral("&#10;"), QStringLiteral("\n"));
    // Worked example: "a&lt;b&#10;c" becomes "a<b", a line break, then "c"; "&amp;" itself is
    // never replaced.
    value.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    value.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    value.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    return value;
}

int ParameterEditor::rowCount() const { return resultsList_->model()->rowCount(); }

void ParameterEditor::fillFromRow() {
    const QAbstractItemModel* model = resultsList_->model();
    if (rowIndex_ >= 0 && rowIndex_ < rowCount()) {
        const QModelIndex name = model->index(rowIndex_, 0);
        // Only rows with a decoration on the name column, the writable mark, can be changed.
        change_->setEnabled(!model->data(name, Qt::DecorationRole).isNull());
        nameText_ = model->data(name).toString();
        // A break after each dot: a long name wraps between its parts, not
        // inside a word. The marks are only shown, never sent.
        QString shown = nameText_;
        shown.replace(QLatin1Char('.'), QStringLiteral(".\u200b"));
        name_->setPlainText(shown);
        value_->setPlainText(showableValue(model->index(rowIndex_, 1).data().toString()));
    } else {
        change_->setEnabled(false);
    }
    // Example with 3 rows: at row 2 only Previous is enabled, at row 0 only Next; with an empty
    // table both stay disabled.
    next_->setEnabled(rowIndex_ < rowCount() - 1);
    previous_->setEnabled(rowIndex_ > 0);
}

void ParameterEditor::moveTo(int row) {
    QItemSelectionModel* selection = resultsList_->selectionModel();
    const auto flags = QItemSelectionModel::Rows;
    // The old row is deselected before rowIndex_ may change, so only one row stays selected.
    selection->select(resultsList_->model()->index(rowIndex_, 0),
                      flags | QItemSelectionModel::Deselect);
    // An out-of-range target keeps the current row, which is then selected again; for example,
    // nextRow on the last row leaves the page where it is.
    if (row >= 0 && row < rowCount()) rowIndex_ = row;
    const QModelIndex shown = resultsList_->model()->index(rowIndex_, 0);
    selection->setCurrentIndex(shown, flags | QItemSelectionModel::Select);
    resultsList_->scrollTo(shown);
    fillFromRow();
}

void ParameterEditor::previousRow() { moveTo(rowIndex_ - 1); }

void ParameterEditor::nextRow() { moveTo(rowIndex_ + 1); }

void ParameterEditor::changeValue() {
    const std::string name = nameText_.toStdString();
    // A name with no known type is sent with an empty type string.
    const std::string type = types_.find(name).value_or(std::string());
    // Sent as typed: the shown replacements are not reversed here.
    run_(MakeSetRequest(name, type, value_->toPlainText().toStdString()));
}

}  // namespace halyard
