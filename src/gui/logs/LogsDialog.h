#pragma once

#include <QDialog>
#include <filesystem>

#include "gui/common/ModalHook.h"

class QTableWidget;
class QTabWidget;
class QTreeWidget;

namespace halyard {

// "Halyard Logs": the last session's two logs, read once when the dialog is
// made. The connection log is a list of time stamp and status; the operation
// log a tree of main lines (bold) with their detail lines as children.
class LogsDialog : public QDialog {
    Q_OBJECT
  public:
    using Modal = ModalHook<LogsDialog>;

    LogsDialog(const std::filesystem::path& connectionLog,
               const std::filesystem::path& operationLog, QWidget* parent = nullptr);

    // Makes the dialog over these logs and runs it with Modal::exec.
    static void run(const std::filesystem::path& connectionLog,
                    const std::filesystem::path& operationLog, QWidget* parent);

  private:
    void buildControls();
    void loadConnectionLog(const std::filesystem::path& file);
    void loadOperationLog(const std::filesystem::path& file);

    QTabWidget* tabs_ = nullptr;
    QTableWidget* connectionList_ = nullptr;
    QTreeWidget* operationTree_ = nullptr;
};

}  // namespace halyard
