#pragma once

#include <QDialog>
#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "gui/common/ModalHook.h"

class QLabel;
class QLineEdit;
class QTableWidget;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace halyard {

class MessagePane;

// "Halyard Logs": the last session's two logs. The connection log is a list
// of time stamp and status; the operation log a tree of main lines (bold)
// with their detail lines as children. The selected line shows whole in a
// pane below; Ctrl+F finds the next line holding a text; "Save as..." copies
// the shown log as it is on disk. The dialog follows the logs while a run
// writes them, and starts over when the next run empties them.
class LogsDialog : public QDialog {
    Q_OBJECT
  public:
    using Modal = ModalHook<LogsDialog>;
    // Stands in for the save dialog: gets the suggested file, returns the
    // chosen one (empty: cancelled).
    using SaveFileHook = std::function<QString(const QString& suggested)>;

    LogsDialog(const std::filesystem::path& connectionLog,
               const std::filesystem::path& operationLog, QWidget* parent = nullptr);

    // Makes the dialog over these logs and runs it with Modal::exec.
    static void run(const std::filesystem::path& connectionLog,
                    const std::filesystem::path& operationLog, QWidget* parent);
    static void setSaveFileHook(SaveFileHook hook);

    // Reads what the logs gained since the last look (twice a second on its own).
    void follow();
    // Selects the next line of the shown log holding `needle` (any letter
    // case), after the current one and round to the top; false when none does.
    bool findNext(const QString& needle);
    // Copies the shown log's file; false when it failed (the operator is told).
    bool saveShownLog();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildControls();
    QWidget* buildFindRow();
    void addConnectionLines(const std::vector<std::string>& lines);
    void addOperationLines(const std::vector<std::string>& lines);
    void showSelectedLine();
    QString lineText(int tab, int index) const;
    int lineCount(int tab) const;
    int currentLine(int tab) const;
    void selectLine(int tab, int index);

    std::filesystem::path connectionLog_;
    std::filesystem::path operationLog_;
    std::uint64_t connectionRead_ = 0;
    std::uint64_t operationRead_ = 0;
    // The operation tree in reading order: every item, children after their
    // main line, so find and selection can walk it by number.
    std::vector<QTreeWidgetItem*> operationLines_;
    QTreeWidgetItem* lastMain_ = nullptr;
    QTimer followTimer_;

    QTabWidget* tabs_ = nullptr;
    QTableWidget* connectionList_ = nullptr;
    QTreeWidget* operationTree_ = nullptr;
    MessagePane* pane_ = nullptr;
    QLineEdit* findEdit_ = nullptr;
    QLabel* findNote_ = nullptr;
};

}  // namespace halyard
