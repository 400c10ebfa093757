#pragma once

#include <QObject>
#include <QString>
#include <filesystem>
#include <memory>
#include <string>

#include "cwmp/OperationRequest.h"
#include "session/RunResult.h"
#include "store/HistoryWriter.h"

namespace halyard {

class ResultsTable;
class ParameterTypes;

// The window's side of the history: each read that ends is handed, rows
// copied, to a writer thread, so the rows shown never wait for the file.
// What the writer cannot keep is told by `warning`, on the UI thread.
class HistoryKeeper : public QObject {
    Q_OBJECT
  public:
    HistoryKeeper(std::filesystem::path file, HistoryLimits limits, QObject* parent = nullptr);
    ~HistoryKeeper() override;

    const std::filesystem::path& file() const { return file_; }

    // Keeps the run's rows when the request was a read (see KeptReadFor).
    void keep(const OperationRequest& request, const RunResult& result, const ResultsTable& table,
              const ParameterTypes& types, const QString& deviceName,
              const QString& storedIdentity);
    // Waits for the reads handed over, so a list of reads shows them.
    void flush();

  signals:
    void warning(const QString& message);

  private:
    std::filesystem::path file_;
    QString lastWarning_;
    std::unique_ptr<HistoryWriter> writer_;
};

}  // namespace halyard
