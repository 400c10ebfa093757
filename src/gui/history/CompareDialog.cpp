/*
 * Compares the newest kept read of a path with an earlier read of the same owner and shows the
 * result in a DifferencesModel. The constructor reads the history file once. The first read listed
 * for the path becomes the newer one, and every read listed after it fills the combo. The newer
 * read's rows are kept in memory. compare() loads the chosen earlier read from the file again each
 * time the choice or "Ignore counters" changes, then hands CompareReads' result to the model. The
 * kind checkboxes only filter the model, with no new comparison. HistoryError is caught at each
 * step and shown as text.
 */
#include "gui/history/CompareDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "gui/history/DifferencesModel.h"
#include "gui/history/StoredReadDialog.h"
#include "gui/logs/ResultsExporter.h"
#include "store/ReadComparison.h"

namespace halyard {

namespace {

// One line per read: time, operation, path, row count, and ", incomplete" when the read did not
// finish.
QString Describe(const KeptReadInfo& info) {
    // The multi-argument arg() takes only strings, so the integer row count fills %4 in a second
    // call.
    QString text = QStringLiteral("%1  %2  %3  (%4 rows)")
                       .arg(KeptReadTime(info), QString::fromStdString(info.operation),
                            QString::fromStdString(info.path))
                       .arg(info.rowCount);
    if (!info.complete) text += QObject::tr(", incomplete");
    return text;
}

}  // namespace

// Takes milliseconds since the epoch and shows them in local time, in the same fixed format the
// heard-devices table uses.
QString KeptReadTime(const KeptReadInfo& info) {
    return QDateTime::fromMSecsSinceEpoch(info.takenMs)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

CompareDialog::CompareDialog(const std::filesystem::path& historyFile, ReadOwner owner,
                             const std::string& path, QWidget* parent)
    : QDialog(parent), file_(historyFile) {
    setObjectName(QStringLiteral("CompareDialog"));
    setWindowTitle(tr("Compare with..."));
    heading_ = new QLabel(this);
    heading_->setObjectName(QStringLiteral("heading"));
    heading_->setTextFormat(Qt::PlainText);
    heading_->setWordWrap(true);
    earlierList_ = new QComboBox(this);
    earlierList_->setObjectName(QStringLiteral("earlierReads"));
    auto* withLabel = new QLabel(tr("Compare with:"), this);
    withLabel->setBuddy(earlierList_);

    // Each array index is cast to ChangeKind, so the order must match that enum's values 0 to 3.
    static const char* const kKinds[] = {"Added", "Removed", "Changed", "Unchanged"};
    static const char* const kNames[] = {"addedFilter", "removedFilter", "changedFilter",
                                         "unchangedFilter"};
    model_ = new DifferencesModel(this);
    auto* filters = new QHBoxLayout;
    for (int kind = 0; kind < 4; ++kind) {
        kindFilters_[kind] = new QCheckBox(tr(kKinds[kind]), this);
        kindFilters_[kind]->setObjectName(QString::fromLatin1(kNames[kind]));
        // Each box starts from the model's filter state, so box and model agree before any toggle.
        kindFilters_[kind]->setChecked(model_->shown(static_cast<ChangeKind>(kind)));
        connect(kindFilters_[kind], &QCheckBox::toggled, this,
                [this, kind](bool on) { model_->setShown(static_cast<ChangeKind>(kind), on); });
        filters->addWidget(kindFilters_[kind]);
    }
    filters->addStretch(1);
    ignoreCounters_ = new QCheckBox(tr("Ignore counters"), this);
    ignoreCounters_->setObjectName(QStringLiteral("ignoreCounters"));
    ignoreCounters_->setToolTip(
        tr("Leave out byte and packet counts, uptimes and clocks: values that change by "
           "themselves"));
    // Leaving out counters changes which rows CompareReads returns, so it needs a full comparison
    // rather than a refilter.
    connect(ignoreCounters_, &QCheckBox::toggled, this, &CompareDialog::compare);
    filters->addWidget(ignoreCounters_);

    view_ = new QTableView(this);
    view_->setObjectName(QStringLiteral("differencesView"));
    view_->setModel(model_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->verticalHeader()->hide();
    view_->horizontalHeader()->setStretchLastSection(true);
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("summary"));
    summary_->setTextFormat(Qt::PlainText);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    showOlder_ = buttons->addButton(tr("Show Earlier Read"), QDialogButtonBox::ActionRole);
    showOlder_->setObjectName(QStringLiteral("showOlderButton"));
    showNewer_ = buttons->addButton(tr("Show This Read"), QDialogButtonBox::ActionRole);
    showNewer_->setObjectName(QStringLiteral("showNewerButton"));
    export_ = buttons->addButton(tr("Export..."), QDialogButtonBox::ActionRole);
    export_->setObjectName(QStringLiteral("exportButton"));
    connect(showOlder_, &QPushButton::clicked, this, &CompareDialog::showOlderRead);
    connect(showNewer_, &QPushButton::clicked, this, &CompareDialog::showNewerRead);
    connect(export_, &QPushButton::clicked, this, &CompareDialog::exportDifferences);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* chooser = new QHBoxLayout;
    chooser->addWidget(withLabel);
    chooser->addWidget(earlierList_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading_);
    layout->addLayout(chooser);
    layout->addLayout(filters);
    layout->addWidget(view_, 1);
    layout->addWidget(summary_);
    layout->addWidget(buttons);
    resize(900, 560);

    // The history is read here, on the UI thread: a list of reads and two
    // reads' rows, the writes having been waited for by the caller.
    try {
        ReadHistory history(file_);
        const std::vector<KeptReadInfo> reads = history.list(owner);
        // The position in earlier_ of the first earlier read of the same path, or -1 when there is
        // none.
        int previousOfPath = -1;
        for (const KeptReadInfo& read : reads) {
            // Reads listed before the first read of the path are skipped. That first read becomes
            // the newer one.
            if (!newer_) {
                if (read.path == path) newer_ = read;
                continue;
            }
            if (previousOfPath < 0 && read.path == path) {
                previousOfPath = static_cast<int>(earlier_.size());
            }
            // Every later read goes in, whatever its path: for the list [A:/x, B:/y, C:/x, D:/y]
            // and path /y, newer is B, earlier_ is [C, D], previousOfPath is 1 and the combo opens
            // on D.
            earlier_.push_back(read);
        }
        for (const KeptReadInfo& read : earlier_) earlierList_->addItem(Describe(read));
        // The newer read's rows are loaded once. Only the earlier read is loaded again on each
        // compare.
        if (newer_) newerRows_ = history.load(newer_->id);
        if (newer_ && !earlier_.empty()) {
            heading_->setText(tr("This read: %1").arg(Describe(*newer_)));
            // With no earlier read of the same path, the first entry is chosen.
            earlierList_->setCurrentIndex(std::max(previousOfPath, 0));
        } else {
            heading_->setText(
                tr("No earlier read of %1 on %2 is kept to compare with.")
                    .arg(QString::fromStdString(path), QString::fromStdString(owner.deviceName)));
        }
    } catch (const HistoryError& error) {
        // After a failure, state is emptied so nothing counts as comparable and compare() clears
        // the table.
        heading_->setText(QString::fromStdString(error.what()));
        newer_.reset();
        earlier_.clear();
        earlierList_->clear();
    }
    // Connected only after the combo is filled and its index set, so construction does not trigger
    // comparisons; compare() then runs once, explicitly, below.
    connect(earlierList_, &QComboBox::currentIndexChanged, this, &CompareDialog::chooseOlder);
    const bool comparable = newer_ && !earlier_.empty();
    for (QWidget* widget : {static_cast<QWidget*>(earlierList_), static_cast<QWidget*>(showOlder_),
                            static_cast<QWidget*>(export_)}) {
        widget->setEnabled(comparable);
    }
    // The newer read can be shown even when there is nothing to compare it with.
    showNewer_->setEnabled(newer_.has_value());
    compare();
}

std::optional<KeptReadInfo> CompareDialog::olderRead() const {
    const int index = earlierList_->currentIndex();
    // An empty combo reports -1, which gives nullopt.
    if (index < 0 || static_cast<std::size_t>(index) >= earlier_.size()) return std::nullopt;
    return earlier_[static_cast<std::size_t>(index)];
}

void CompareDialog::chooseOlder(int index) {
    // When called directly with a new index, setting it emits currentIndexChanged, which calls
    // this slot again. When called from the signal, the indexes are equal and nothing is set.
    if (earlierList_->currentIndex() != index) earlierList_->setCurrentIndex(index);
    compare();
}

void CompareDialog::compare() {
    const auto older = olderRead();
    // Without the newer rows or a chosen earlier read, the table and summary are cleared.
    if (!newerRows_ || !older) {
        model_->setChanges({});
        summary_->setText(QString());
        return;
    }
    try {
        // The earlier read may have been dropped since the list was made, so a missing read
        // becomes a HistoryError and shows the same kind of message.
        const auto before = ReadHistory(file_).load(older->id);
        if (!before) throw HistoryError("The earlier read is no longer kept.");
        CompareOptions options;
        options.ignoreCounters = ignoreCounters_->isChecked();
        // Unchanged rows are always kept so their checkbox can show them; hiding them is the
        // model's filter.
        options.keepUnchanged = true;
        // Both paths are passed, since the chosen earlier read may be of another path.
        options.beforePath = before->info.path;
        options.afterPath = newerRows_->info.path;
        model_->setChanges(CompareReads(before->rows, newerRows_->rows, options));
        // The counts cover all changes, not only the shown kinds, so the filters do not change the
        // summary.
        summary_->setText(tr("%1 changed, %2 added, %3 removed, %4 unchanged.")
                              .arg(model_->count(ChangeKind::Changed))
                              .arg(model_->count(ChangeKind::Added))
                              .arg(model_->count(ChangeKind::Removed))
                              .arg(model_->count(ChangeKind::Unchanged)));
    } catch (const HistoryError& error) {
        model_->setChanges({});
        summary_->setText(QString::fromStdString(error.what()));
    }
    // Runs after errors too, so the columns fit the emptied table.
    view_->resizeColumnsToContents();
}

QString CompareDialog::summary() const {
    // Heading and counts on two lines, or the heading and an error message.
    return heading_->text() + QLatin1Char('\n') + summary_->text();
}

void CompareDialog::showRead(std::int64_t id) {
    try {
        // The read is loaded again by id. If it is no longer kept, nothing is shown.
        auto read = ReadHistory(file_).load(id);
        if (!read) return;
        StoredReadDialog dialog(std::move(*read), this);
        StoredReadDialog::Modal::exec(dialog);
    } catch (const HistoryError& error) {
        // Errors replace the counts in the summary line.
        summary_->setText(QString::fromStdString(error.what()));
    }
}

void CompareDialog::showOlderRead() {
    if (const auto older = olderRead()) showRead(older->id);
}

void CompareDialog::showNewerRead() {
    if (newer_) showRead(newer_->id);
}

void CompareDialog::exportDifferences() {
    const QString suggested = QDir::home().filePath(QStringLiteral("differences.csv"));
    // shownCells follows the kind filters, so hidden kinds are not exported.
    ResultsExporter::run(this, DifferenceHeaders(), model_->shownCells(), suggested);
}

}  // namespace halyard
