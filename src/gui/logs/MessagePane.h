#pragma once

#include <QWidget>
#include <memory>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace halyard {

// The pane under the logs' lists: the selected line whole, its message as
// indented XML, or (with "Exact text") byte for byte as logged; Copy puts the
// selection, or all of it, on the clipboard. A long message is indented on a
// worker thread and only its first kShownChars are put in the pane at once
// (a text widget lays out every character it holds); "Show all" adds the
// rest a slice at a time, so the window never waits on it.
class MessagePane : public QWidget {
    Q_OBJECT
  public:
    static constexpr qsizetype kShownChars = 512 * 1024;
    // Shorter lines are indented at once, on the UI thread.
    static constexpr qsizetype kAtOnceChars = 256 * 1024;

    explicit MessagePane(QWidget* parent = nullptr);
    ~MessagePane() override;

    // Shows this log line (its time stamp first).
    void showLine(const QString& line);
    QString shownText() const;
    // The whole text the pane is showing or will show (indented or exact);
    // empty while a long line is still being indented.
    QString fullText() const { return full_; }
    // True while a long line is being indented off the UI thread.
    bool busy() const { return busy_; }
    // Selects the next match of `needle` (any letter case) in the pane, from
    // the start; false when there is none. Asked while a long line is being
    // indented, it is answered once the text is shown.
    bool highlight(const QString& needle);
    // Puts the rest of a long text in the pane, a slice per turn of the
    // event loop.
    void showAll();

  signals:
    // The text of the line last given is in the pane (its first part, for a
    // long one).
    void shown();

  private:
    void render();
    void present(const QString& text);
    void appendSlice(quint64 generation);
    void copy();

    QString line_;
    QString full_;
    qsizetype appended_ = 0;
    // Which render a worker's result belongs to; older ones are dropped.
    std::shared_ptr<quint64> generation_;
    bool busy_ = false;
    QString pendingNeedle_;
    QPlainTextEdit* text_ = nullptr;
    QCheckBox* exact_ = nullptr;
    QLabel* more_ = nullptr;
    QPushButton* showAllButton_ = nullptr;
    QPushButton* copyButton_ = nullptr;
};

}  // namespace halyard
