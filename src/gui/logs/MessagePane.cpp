#include "gui/logs/MessagePane.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include "cwmp/PrettyXml.h"

namespace halyard {

namespace {

// The time stamp on a line of its own, then the message indented; a line
// that holds no whole XML document stays as it is.
QString Readable(const QString& line) {
    const qsizetype start = line.indexOf(QLatin1Char('<'));
    if (start < 0) return line;
    const QByteArray xml = line.mid(start).toUtf8();
    const auto pretty = PrettyXml(std::string_view(xml.constData(), xml.size()));
    if (!pretty) return line;
    const QString head = line.left(start).trimmed();
    const QString body = QString::fromStdString(*pretty);
    return head.isEmpty() ? body : head + QLatin1Char('\n') + body;
}

}  // namespace

MessagePane::MessagePane(QWidget* parent) : QWidget(parent) {
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("messageText"));
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text_->setPlaceholderText(QStringLiteral("Select a line to see it whole here."));

    exact_ = new QCheckBox(QStringLiteral("Exact text"), this);
    exact_->setObjectName(QStringLiteral("exactBox"));
    exact_->setToolTip(QStringLiteral("The line byte for byte as logged, without indenting"));
    connect(exact_, &QCheckBox::toggled, this, &MessagePane::render);
    copyButton_ = new QPushButton(QStringLiteral("Copy"), this);
    copyButton_->setObjectName(QStringLiteral("copyButton"));
    copyButton_->setAutoDefault(false);
    connect(copyButton_, &QPushButton::clicked, this, &MessagePane::copy);

    auto* controls = new QHBoxLayout;
    controls->addWidget(exact_);
    controls->addStretch(1);
    controls->addWidget(copyButton_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text_, 1);
    layout->addLayout(controls);
}

void MessagePane::showLine(const QString& line) {
    line_ = line;
    render();
}

QString MessagePane::shownText() const { return text_->toPlainText(); }

void MessagePane::render() { text_->setPlainText(exact_->isChecked() ? line_ : Readable(line_)); }

bool MessagePane::highlight(const QString& needle) {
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
