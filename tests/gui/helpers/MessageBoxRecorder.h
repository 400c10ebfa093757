#pragma once

#include <QList>
#include <QMessageBox>
#include <mutex>

#include "gui/common/MessageBoxes.h"

namespace halyard::test {

// Answers every message box instead of showing it, and keeps what was asked.
// Questions take the queued next answers in turn (Cancel when none is left);
// information boxes are answered with OK.
class MessageBoxRecorder {
  public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();

    void setNextAnswer(QMessageBox::StandardButton answer);
    QList<MessageBoxes::Box> boxes() const;
    QStringList texts() const;
    void clear();

  private:
    mutable std::mutex mutex_;
    QList<MessageBoxes::Box> boxes_;
    QList<QMessageBox::StandardButton> answers_;
};

}  // namespace halyard::test
