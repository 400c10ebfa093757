/*
 * Shows one log line in a read-only fixed-width box, either exactly as logged or with its XML
 * message indented, and copies it on request. showLine stores the line and calls render, which
 * formats short lines at once and hands long ones to a thread-pool worker; its result comes back
 * to the UI thread through a queued call. Both routes end in present, which puts at most
 * kShownChars in the box. A shared generation counter, raised by each render and by the
 * destructor, lets late worker results and pending slices see they are stale and stop.
 */
#include "gui/logs/MessagePane.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextCursor>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

#include "cwmp/PrettyXml.h"

namespace halyard {

namespace {

// The time stamp on a line of its own, then the message indented; a line
// that holds no whole XML document stays as it is.
QString Readable(const QString& line) {
    // Everything from the first '<' on is taken as the XML; e.g. "10:02:03 <a/>" gives head
    // "10:02:03" and body "<a/>" indented.
    const qsizetype start = line.indexOf(QLatin1Char('<'));
    if (start < 0) return line;
    const QByteArray xml = line.mid(start).toUtf8();
    const auto pretty = PrettyXml(std::string_view(xml.constData(), xml.size()));
    if (!pretty) return line;
    // The head is trimmed, so a line whose '<' comes first, or comes after only spaces, gives just
    // the body with no time stamp line.
    const QString head = line.left(start).trimmed();
    const QString body = QString::fromStdString(*pretty);
    return head.isEmpty() ? body : head + QLatin1Char('\n') + body;
}

}  // namespace

MessagePane::MessagePane(QWidget* parent)
    : QWidget(parent), generation_(std::make_shared<quint64>(0)) {
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("messageText"));
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text_->setPlaceholderText(QStringLiteral("Select a line to see it whole here."));

    exact_ = new QCheckBox(QStringLiteral("Exact text"), this);
    exact_->setObjectName(QStringLiteral("exactBox"));
    exact_->setToolTip(QStringLiteral("The line byte for byte as logged, without indenting"));
    // Toggling Exact text renders the stored line again, which also makes any result still coming
    // for the old mode stale.
    connect(exact_, &QCheckBox::toggled, this, &MessagePane::render);
    more_ = new QLabel(this);
    more_->setObjectName(QStringLiteral("moreNote"));
    showAllButton_ = new QPushButton(tr("Show all"), this);
    showAllButton_->setObjectName(QStringLiteral("showAllButton"));
    showAllButton_->setAutoDefault(false);
    showAllButton_->hide();
    connect(showAllButton_, &QPushButton::clicked, this, &MessagePane::showAll);
    copyButton_ = new QPushButton(QStringLiteral("Copy"), this);
    copyButton_->setObjectName(QStringLiteral("copyButton"));
    copyButton_->setAutoDefault(false);
    connect(copyButton_, &QPushButton::clicked, this, &MessagePane::copy);

    auto* controls = new QHBoxLayout;
    controls->addWidget(exact_);
    controls->addWidget(more_);
    controls->addWidget(showAllButton_);
    controls->addStretch(1);
    controls->addWidget(copyButton_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text_, 1);
    layout->addLayout(controls);
}

// Raising the counter makes a worker result still queued for this pane find a mismatch and do
// nothing.
MessagePane::~MessagePane() { ++*generation_; }

void MessagePane::showLine(const QString& line) {
    line_ = line;
    render();
}

QString MessagePane::shownText() const { return text_->toPlainText(); }

void MessagePane::render() {
    // Each render claims a new generation; a search kept for the previous text is dropped here
    // too.
    const quint64 mine = ++*generation_;
    pendingNeedle_.clear();
    // Exact text is never indented, so it skips the worker whatever its size; lines up to
    // kAtOnceChars (262,144 characters) are indented here.
    if (exact_->isChecked() || line_.size() <= kAtOnceChars) {
        busy_ = false;
        present(exact_->isChecked() ? line_ : Readable(line_));
        return;
    }
    // Indented on a worker: a reply of many megabytes takes seconds.
    busy_ = true;
    full_.clear();
    // E.g. a 3,145,728-character line shows "Indenting 3.0 MB…"; MB counts characters divided by
    // 1,048,576.
    text_->setPlainText(
        tr("Indenting %1 MB\u2026").arg(double(line_.size()) / (1024 * 1024), 0, 'f', 1));
    more_->clear();
    showAllButton_->hide();
    QPointer<MessagePane> self(this);
    std::shared_ptr<quint64> generation = generation_;
    // The worker gets its own copy of the line and touches no member; posting to qApp with a
    // queued connection makes present run on the UI thread.
    QThreadPool::globalInstance()->start([self, generation, mine, line = line_] {
        QString readable = Readable(line);
        QMetaObject::invokeMethod(
            qApp,
            [self, generation, mine, readable = std::move(readable)] {
                if (!self || *generation != mine) return;  // another line was chosen since
                self->busy_ = false;
                self->present(readable);
            },
            Qt::QueuedConnection);
    });
}

void MessagePane::present(const QString& text) {
    full_ = text;
    // E.g. a 2,097,152-character text puts the first 524,288 in the box and the note reads "First
    // 0.5 of 2.0 MB shown"; a shorter text goes in whole with no note.
    appended_ = std::min(full_.size(), kShownChars);
    text_->setPlainText(appended_ < full_.size() ? full_.left(appended_) : full_);
    const bool cut = appended_ < full_.size();
    more_->setText(cut ? tr("First %1 of %2 MB shown")
                             .arg(double(appended_) / (1024 * 1024), 0, 'f', 1)
                             .arg(double(full_.size()) / (1024 * 1024), 0, 'f', 1)
                       : QString());
    showAllButton_->setVisible(cut);
    // A search asked during indenting runs only now that the text is in the box, and is cleared
    // first so it runs once.
    if (!pendingNeedle_.isEmpty()) {
        const QString needle = pendingNeedle_;
        pendingNeedle_.clear();
        highlight(needle);
    }
    emit shown();
}

void MessagePane::showAll() {
    showAllButton_->hide();
    appendSlice(*generation_);
}

// One slice per turn of the event loop: the window stays answering while a
// long text fills the pane.
void MessagePane::appendSlice(quint64 mine) {
    constexpr qsizetype kSlice = 64 * 1024;
    if (*generation_ != mine) return;  // another line is shown now
    if (appended_ >= full_.size()) {
        more_->clear();
        return;
    }
    // With 524,288 characters already in, a slice ends at 589,824, or at the first newline after
    // that if it is less than 65,536 further on.
    qsizetype end = std::min(full_.size(), appended_ + kSlice);
    // At a line end, so no line is split between two blocks.
    const qsizetype lineEnd = full_.indexOf(QLatin1Char('\n'), end);
    if (lineEnd >= 0 && lineEnd - end < kSlice) end = lineEnd;
    QTextCursor cursor(text_->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(full_.mid(appended_, end - appended_));
    appended_ = end;
    more_->setText(tr("%1 of %2 MB shown")
                       .arg(double(appended_) / (1024 * 1024), 0, 'f', 1)
                       .arg(double(full_.size()) / (1024 * 1024), 0, 'f', 1));
    // The timer is tied to the pane, so it is dropped if the pane is destroyed; the chain ends
    // when the branch above finds nothing left.
    QTimer::singleShot(0, this, [this, mine] { appendSlice(mine); });
}

bool MessagePane::highlight(const QString& needle) {
    // While busy the answer is only a promise: true for any non-empty needle, searched for later
    // in present.
    if (busy_) {
        pendingNeedle_ = needle;
        return !needle.isEmpty();
    }
    text_->moveCursor(QTextCursor::Start);
    return !needle.isEmpty() && text_->find(needle);
}

void MessagePane::copy() {
    const QString selected = text_->textCursor().selectedText();
    // QTextCursor gives line breaks as U+2029.
    QString text = selected.isEmpty() ? text_->toPlainText() : selected;
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    QGuiApplication::clipboard()->setText(text);
}

}  // namespace halyard
