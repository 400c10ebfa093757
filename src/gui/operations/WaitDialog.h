#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "cwmp/OperationRequest.h"
#include "gui/common/MessageBoxes.h"
#include "session/OperationRunner.h"
#include "session/RunResult.h"

class QLabel;
class QPushButton;

namespace halyard {

class WaitAnimation;
class WaitObserver;

// The small box in front of the main window while one operation runs: the
// turning picture, "CPE Connection", the status line, a progress line (where
// the run stands, the time it has taken, the rows received) and Stop. The run itself
// belongs to an OperationRunner; this dialog is its observer through a
// WaitObserver and the operator's one control over it.
class WaitDialog : public QDialog {
    Q_OBJECT
  public:
    WaitDialog(std::shared_ptr<OperationRunner> runner, OperationRequest request,
               std::string deviceName, QWidget* owner);
    ~WaitDialog() override;

    // Called on the UI thread when the engine asks to fit the result columns.
    void setFitColumns(std::function<void()> fit) { fitColumns_ = std::move(fit); }
    // Shows a "Logs..." button that calls this, so the logs can be read while
    // the run writes them.
    void setOpenLogs(std::function<void()> open);
    // How many rows the run has received so far; asked on the UI thread.
    void setRowCounter(std::function<std::size_t()> count) { rowCounter_ = std::move(count); }

    // How a message of the run is shown: a failure with the warning icon,
    // naming the device, a refused ACS login explained.
    static MessageBoxes::Box OutcomeBox(const QString& text, const QString& device);
    // How a connection request that reached no device is shown: a warning
    // naming the device and its address, saying a refusal apart from a
    // silent device. `seconds` is how long a silent one was given (0: unknown).
    static MessageBoxes::Box ConnectionProblemBox(ConnectionProblem problem, const QString& device,
                                                  const QString& address, unsigned seconds = 0);

    // Starts the run and shows the box; returns at once.
    void begin();
    // begin(), then waits (processing events) until the run has ended.
    void run();

    const OperationRequest& request() const { return request_; }
    QString statusText() const;
    QString progressText() const;
    // How the run ended (outcome Running until it has) and how long it took.
    const RunResult& result() const { return result_; }
    double elapsedSeconds() const;
    bool ended() const { return ended_; }
    bool stopped() const { return stopped_; }

  public slots:
    // Stop, also reached by Escape and by closing the box any other way.
    void stop();
    void reject() override;

  signals:
    // The run really started (not refused at start): emitted on the UI
    // thread before any of its rows can arrive.
    void runStarted();
    // The run is over: the worker ended it (stopped false) or the operator did.
    void runEnded(bool stopped);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void buildLayout();
    void placeOverOwner();
    void closeFromWorker();
    void finishRun();
    void end(bool stopped);
    void showProgress();
    void fitToTexts();

    std::shared_ptr<OperationRunner> runner_;
    std::shared_ptr<WaitObserver> observer_;
    OperationRequest request_;
    std::string deviceName_;
    QPointer<QWidget> owner_;
    std::function<void()> fitColumns_;
    std::function<std::size_t()> rowCounter_;
    QString stage_;
    QElapsedTimer clock_;
    qint64 endedAfterMs_ = -1;
    QTimer ticker_;
    RunResult result_;
    WaitAnimation* animation_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* progress_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    QPushButton* logsButton_ = nullptr;
    std::function<void()> openLogs_;
    bool started_ = false;
    bool ended_ = false;
    bool stopped_ = false;
};

}  // namespace halyard
