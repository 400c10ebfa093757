#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "cwmp/OperationRequest.h"
#include "session/OperationRunner.h"

class QLabel;
class QPushButton;

namespace halyard {

class WaitAnimation;
class WaitObserver;

// The small box in front of the main window while one operation runs: the
// turning picture, "CPE Connection", the status line and Stop. The run itself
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

    // Starts the run and shows the box; returns at once.
    void begin();
    // begin(), then waits (processing events) until the run has ended.
    void run();

    const OperationRequest& request() const { return request_; }
    QString statusText() const;
    bool ended() const { return ended_; }
    bool stopped() const { return stopped_; }

  public slots:
    // Stop, also reached by Escape and by closing the box any other way.
    void stop();
    void reject() override;

  signals:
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

    std::shared_ptr<OperationRunner> runner_;
    std::shared_ptr<WaitObserver> observer_;
    OperationRequest request_;
    std::string deviceName_;
    QPointer<QWidget> owner_;
    std::function<void()> fitColumns_;
    WaitAnimation* animation_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    bool started_ = false;
    bool ended_ = false;
    bool stopped_ = false;
};

}  // namespace halyard
