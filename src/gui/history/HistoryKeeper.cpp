#include "gui/history/HistoryKeeper.h"

#include <QPointer>

#include "cwmp/ParameterTypes.h"
#include "results/ResultsTable.h"
#include "session/KeptReads.h"

namespace halyard {

HistoryKeeper::HistoryKeeper(std::filesystem::path file, HistoryLimits limits, QObject* parent)
    : QObject(parent), file_(std::move(file)) {
    QPointer<HistoryKeeper> self(this);
    writer_ = std::make_unique<HistoryWriter>(file_, limits, [self](const std::string& message) {
        const QString text = QString::fromStdString(message);
        // From the writer's thread to the window's.
        QMetaObject::invokeMethod(
            self.data(),
            [self, text] {
                // The same failure read after read is told once.
                if (!self || text == self->lastWarning_) return;
                self->lastWarning_ = text;
                emit self->warning(text);
            },
            Qt::QueuedConnection);
    });
}

// The writer finishes what it was handed before the window goes.
HistoryKeeper::~HistoryKeeper() = default;

void HistoryKeeper::keep(const OperationRequest& request, const RunResult& result,
                         const ResultsTable& table, const ParameterTypes& types,
                         const QString& deviceName, const QString& storedIdentity) {
    const auto info = KeptReadFor(request, result, table.rowCount(), deviceName.toStdString(),
                                  storedIdentity.toStdString());
    if (!info) return;
    writer_->keep(*info, RowsToKeep(request, table, types));
}

void HistoryKeeper::flush() { writer_->flush(); }

}  // namespace halyard
