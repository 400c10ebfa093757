/*
 * Installs a hook into MessageBoxes for the recorder's lifetime and removes it in the destructor.
 * The hook records each box and picks its answer under the mutex, so boxes raised while the test
 * queues answers stay consistent.
 */
#include "MessageBoxRecorder.h"

namespace halyard::test {

MessageBoxRecorder::MessageBoxRecorder() {
    MessageBoxes::setHook([this](const MessageBoxes::Box& box) {
        std::lock_guard lock(mutex_);
        boxes_.append(box);
        // A box offering only OK takes OK without using a queued answer.
        if (box.buttons == QMessageBox::Ok) return QMessageBox::Ok;
        return answers_.isEmpty() ? QMessageBox::Cancel : answers_.takeFirst();
    });
}

MessageBoxRecorder::~MessageBoxRecorder() { MessageBoxes::setHook({}); }

void MessageBoxRecorder::setNextAnswer(QMessageBox::StandardButton answer) {
    std::lock_guard lock(mutex_);
    answers_.append(answer);
}

QList<MessageBoxes::Box> MessageBoxRecorder::boxes() const {
    std::lock_guard lock(mutex_);
    return boxes_;
}

QStringList MessageBoxRecorder::texts() const {
    QStringList texts;
    for (const auto& box : boxes()) texts << box.text;
    return texts;
}

void MessageBoxRecorder::clear() {
    std::lock_guard lock(mutex_);
    boxes_.clear();
    answers_.clear();
}

}  // namespace halyard::test
