#pragma once

#include <QWidget>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

namespace halyard {

// The pane under the logs' lists: the selected line whole, its message as
// indented XML, or (with "Exact text") byte for byte as logged; Copy puts the
// selection, or all of it, on the clipboard.
class MessagePane : public QWidget {
    Q_OBJECT
  public:
    explicit MessagePane(QWidget* parent = nullptr);

    // Shows this log line (its time stamp first).
    void showLine(const QString& line);
    QString shownText() const;
    // Selects the next match of `needle` (any letter case) in the pane, from
    // the start; false when there is none.
    bool highlight(const QString& needle);

  private:
    void render();
    void copy();

    QString line_;
    QPlainTextEdit* text_ = nullptr;
    QCheckBox* exact_ = nullptr;
    QPushButton* copyButton_ = nullptr;
};

}  // namespace halyard
