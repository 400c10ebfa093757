/*
 * Shows a frameless, application-modal progress box while an OperationRunner carries out one
 * request, and turns the outcome into message boxes. The constructor wires a WaitObserver whose
 * callbacks capture a QPointer, so each does nothing, or uses no owner, once the dialog is
 * deleted. begin() starts the clock, ticker, animation and runner; run() does the same, then
 * blocks in a local event loop until runEnded. A run ends through finishRun() when the worker
 * reports it is done, or through stop() on Stop, Escape or destruction. Both call end(), which
 * marks the run ended, detaches the observer, drops the runner and emits runEnded.
 */
#include "gui/operations/WaitDialog.h"

#include <QEventLoop>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

#include "gui/common/MessageBoxes.h"
#include "gui/operations/CredentialsDialog.h"
#include "gui/operations/RunnerReaper.h"
#include "gui/operations/WaitAnimation.h"
#include "gui/operations/WaitObserver.h"
#include "session/RunSummary.h"

namespace halyard {

// A run's message as the operator reads it: a failure with the warning icon,
// naming the device; a refused ACS login explained, as the log tells it.
MessageBoxes::Box WaitDialog::OutcomeBox(const QString& text, const QString& device) {
    MessageBoxes::Box box{QMessageBox::Information, tr("Halyard"), text, QMessageBox::Ok};
    // Only texts starting with Error: or Fault: get the warning icon; any other text stays an
    // information box with its text as given.
    const bool failed =
        text.startsWith(QLatin1String("Error:")) || text.startsWith(QLatin1String("Fault:"));
    if (!failed) return box;
    box.icon = QMessageBox::Warning;
    // This exact fault replaces the text entirely with an explanation that names the device.
    if (text == QLatin1String("Fault: Authorization failed.")) {
        box.text = tr("\"%1\" could not log in to Halyard: it presented an ACS user name or "
                      "password other than the ones on the device's ACS page (the log says "
                      "\"Authentication failed\"). Make the two agree, on the ACS page or on "
                      "the device.")
                       .arg(device);
        return box;
    }
    // Other failures are prefixed with the quoted device, e.g. "gw": Error: timed out; with no
    // device name the text is unchanged.
    if (!device.isEmpty()) box.text = tr("\"%1\": %2").arg(device, text);
    return box;
}

MessageBoxes::Box WaitDialog::ConnectionProblemBox(ConnectionProblem problem, const QString& device,
                                                   const QString& address, unsigned seconds) {
    MessageBoxes::Box box{QMessageBox::Warning, tr("Halyard"), QString(), QMessageBox::Ok};
    switch (problem) {
        case ConnectionProblem::Refused:
            box.text = tr("\"%1\" at %2 refused the connection request: nothing takes "
                          "connections there, or the address cannot be reached. Check the "
                          "device's address and port, and that it is on.")
                           .arg(device, address);
            break;
        case ConnectionProblem::NoReply:
            box.text = tr("\"%1\" at %2 gave no answer to the connection request. Check the "
                          "device's address, port and path.")
                           .arg(device, address);
            break;
        case ConnectionProblem::NoSession:
            // seconds picks the wording: 0 names no time, 1 says within 1 second, and 5 says
            // within 5 seconds. The ACS URL hint is appended to each.
            box.text =
                seconds == 0 ? tr("\"%1\" at %2 accepted the connection request but opened no "
                                  "session with Halyard.")
                                   .arg(device, address)
                : seconds == 1 ? tr("\"%1\" at %2 accepted the connection request but opened no "
                                    "session with Halyard within 1 second.")
                                     .arg(device, address)
                               : tr("\"%1\" at %2 accepted the connection request but opened no "
                                    "session with Halyard within %3 seconds.")
                                     .arg(device, address, QString::number(seconds));
            box.text += QLatin1Char(' ') +
                        tr("It may not reach this computer at the ACS URL it was given.");
            break;
        // None leaves a warning box with empty text.
        case ConnectionProblem::None:
            break;
    }
    return box;
}

WaitDialog::WaitDialog(std::shared_ptr<OperationRunner> runner, OperationRequest request,
                       std::string deviceName, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint),
      runner_(std::move(runner)),
      request_(std::move(request)),
      deviceName_(std::move(deviceName)),
      owner_(owner) {
    setObjectName(QStringLiteral("WaitDialog"));
    // Application-modal, so the rest of the interface takes no input while the run is live, even
    // though run() uses its own event loop rather than exec().
    setWindowModality(Qt::ApplicationModal);
    buildLayout();

    QPointer<WaitDialog> self(this);
    WaitObserver::Target target;
    target.setStatusLine = [self](const QString& text) {
        if (!self) return;
        self->status_->setText(text);
        self->fitToTexts();
    };
    target.setStage = [self](const QString& text) {
        if (!self) return;
        self->stage_ = text;
        self->showProgress();
    };
    target.runStarted = [self] {
        if (self) emit self->runStarted();
    };
    target.closeWaitDialog = [self] {
        if (self) self->closeFromWorker();
    };
    target.fitResultColumns = [self] {
        if (self && self->fitColumns_) self->fitColumns_();
    };
    target.showMessage = [self](const QString& text) {
        // Owned by the main window: the box may outlive the wait dialog.
        QWidget* boxOwner = self ? self->owner_.data() : nullptr;
        const QString device = self ? QString::fromStdString(self->deviceName_) : QString();
        const MessageBoxes::Box box = OutcomeBox(text, device);
        // Information boxes go through the plain information helper with the text alone; warnings
        // keep the icon and wording that OutcomeBox chose.
        if (box.icon == QMessageBox::Information) {
            MessageBoxes::information(boxOwner, box.text);
        } else {
            MessageBoxes::show(boxOwner, box);
        }
    };
    target.connectionFailed = [self](ConnectionProblem problem, const QString& address,
                                     const QString&) {
        QWidget* boxOwner = self ? self->owner_.data() : nullptr;
        const QString device = self ? QString::fromStdString(self->deviceName_) : QString();
        MessageBoxes::show(boxOwner, ConnectionProblemBox(problem, device, address));
    };
    target.askCredentials = [self](const QString& message) -> std::optional<Credentials> {
        // The credentials prompt sits over the wait box only while that box is shown; otherwise it
        // has no parent.
        QWidget* parent = self && self->isVisible() ? static_cast<QWidget*>(self.data()) : nullptr;
        // Asked only once the stored ones were refused: said, naming the device.
        const QString device = self ? QString::fromStdString(self->deviceName_) : QString();
        const QString text =
            device.isEmpty()
                ? message
                : tr("\"%1\" refused the user name and password stored for its connection "
                     "request.\n\n%2")
                      .arg(device, message);
        return CredentialsDialog::ask(parent, text);
    };
    target.runFinished = [self] {
        if (self) self->finishRun();
    };
    observer_ = WaitObserver::create(std::move(target));
}

WaitDialog::~WaitDialog() {
    // However the dialog goes, no worker may wait on it afterwards.
    if (!ended_ && started_) {
        // A started run that has not ended is stopped, which retires its runner. Otherwise the
        // observer is only detached, so late callbacks find nothing.
        stop();
    } else if (observer_) {
        observer_->detach();
    }
}

void WaitDialog::buildLayout() {
    auto* group = new QGroupBox(QStringLiteral("CPE Connection"), this);
    animation_ = new WaitAnimation(group);
    animation_->setObjectName(QStringLiteral("waitAnimation"));
    status_ = new QLabel(QStringLiteral("Waiting for CPE reply..."), group);
    status_->setObjectName(QStringLiteral("statusLine"));
    status_->setAlignment(Qt::AlignCenter);
    status_->setTextFormat(Qt::PlainText);
    progress_ = new QLabel(group);
    progress_->setObjectName(QStringLiteral("progressLine"));
    progress_->setAlignment(Qt::AlignCenter);
    progress_->setTextFormat(Qt::PlainText);
    auto* texts = new QVBoxLayout;
    texts->addWidget(status_);
    texts->addWidget(progress_);
    auto* row = new QHBoxLayout(group);
    row->addWidget(animation_);
    row->addLayout(texts, 1);
    row->addSpacing(32);

    stopButton_ = new QPushButton(QStringLiteral("Stop"), this);
    stopButton_->setObjectName(QStringLiteral("stopButton"));
    // Neither button is a default, so Enter does not stop the run.
    stopButton_->setAutoDefault(false);
    stopButton_->setDefault(false);
    stopButton_->setFixedWidth(75);
    connect(stopButton_, &QPushButton::clicked, this, &WaitDialog::stop);

    logsButton_ = new QPushButton(QStringLiteral("Logs..."), this);
    logsButton_->setObjectName(QStringLiteral("logsButton"));
    logsButton_->setAutoDefault(false);
    logsButton_->setFixedWidth(75);
    // Hidden until setOpenLogs() supplies a callback.
    logsButton_->hide();
    connect(logsButton_, &QPushButton::clicked, this, [this] {
        if (openLogs_) openLogs_();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(logsButton_);
    buttons->addWidget(stopButton_);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 8);
    layout->addWidget(group);
    layout->addLayout(buttons);

    // Twice a second: enough to see a run move, too seldom to slow its read.
    ticker_.setInterval(500);
    connect(&ticker_, &QTimer::timeout, this, &WaitDialog::showProgress);
    // Filled once now so the line reads 0:00 before the ticker starts.
    showProgress();
}

// As wide as its texts, never narrower than before in this run (a box that
// shrank and grew with each second would jitter), and never past the screen.
void WaitDialog::fitToTexts() {
    layout()->activate();
    // Never smaller than 340 by 124. The width cap leaves 40 pixels of the screen free, so on a
    // 1000-pixel screen a wanted 1200 becomes 960, unless the box is already wider.
    const QSize wanted = sizeHint().expandedTo(QSize(340, 124));
    int widest = wanted.width();
    if (const QScreen* shown = screen()) {
        widest = std::min(widest, shown->availableGeometry().width() - 40);
    }
    // Taking the larger of this and the current width keeps the box from shrinking: a wanted 360
    // at a current 400 stays 400.
    const QSize next(std::max(widest, width()), std::max(wanted.height(), 124));
    if (next == size()) return;
    // A fixed size means the frameless box cannot be resized by hand. It is re-centred when the
    // size changes while shown.
    setFixedSize(next);
    if (isVisible()) placeOverOwner();
}

// The stage on one line, the time taken and the rows received under it: a
// long address then widens the box once, not at every tick.
void WaitDialog::showProgress() {
    // Elapsed whole seconds as m:ss, so 75 seconds reads 1:15. Before begin() the clock is invalid
    // and the line shows 0:00.
    const qint64 seconds = (clock_.isValid() ? clock_.elapsed() : 0) / 1000;
    QString figures =
        QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    const std::size_t rows = rowCounter_ ? rowCounter_() : 0;
    // The row count appears only once the counter reports any rows, with singular wording for
    // exactly one.
    if (rows > 0) {
        figures += QStringLiteral(" \u00b7 ") + QString::fromStdString(GroupedCount(rows)) +
                   (rows == 1 ? QStringLiteral(" parameter") : QStringLiteral(" parameters"));
    }
    progress_->setText(stage_.isEmpty() ? figures : stage_ + QLatin1Char('\n') + figures);
    fitToTexts();
}

void WaitDialog::placeOverOwner() {
    // With no owner, or an owner already deleted, the box stays where it is; otherwise it is
    // centred on the owner's frame.
    if (!owner_) return;
    const QRect area = owner_->frameGeometry();
    move(area.center() - rect().center());
}

void WaitDialog::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    // A thin border instead of a title bar.
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void WaitDialog::setOpenLogs(std::function<void()> open) {
    openLogs_ = std::move(open);
    // An empty function hides the Logs button again.
    logsButton_->setVisible(static_cast<bool>(openLogs_));
    fitToTexts();
}

QString WaitDialog::statusText() const { return status_->text(); }

QString WaitDialog::progressText() const { return progress_->text(); }

double WaitDialog::elapsedSeconds() const {
    // Once end() has run, endedAfterMs_ freezes the figure at the moment the run ended.
    const qint64 ms =
        endedAfterMs_ >= 0 ? endedAfterMs_ : (clock_.isValid() ? clock_.elapsed() : 0);
    return static_cast<double>(ms) / 1000.0;
}

void WaitDialog::begin() {
    // Runs only once; later calls return at once.
    if (started_) return;
    started_ = true;
    clock_.start();
    ticker_.start();
    showProgress();
    animation_->start();
    placeOverOwner();
    show();
    stopButton_->setFocus();
    if (runner_) {
        runner_->start(request_, deviceName_, observer_);
    } else {
        // With no runner the run ends at once, as not stopped, and emits runEnded before run()
        // could enter its loop.
        end(false);
    }
}

void WaitDialog::run() {
    begin();
    // begin() may already have ended the run, and runEnded would then never reach the loop below.
    if (ended_) return;
    QEventLoop loop;
    connect(this, &WaitDialog::runEnded, &loop, &QEventLoop::quit);
    loop.exec();
}

void WaitDialog::closeFromWorker() {
    // The box goes now; the run ends with runFinished, after the result message.
    animation_->stop();
    // ended_ stays false here, so stop() and the destructor still treat the run as live until
    // finishRun.
    QDialog::done(QDialog::Accepted);
}

void WaitDialog::finishRun() {
    if (ended_) return;
    if (isVisible()) QDialog::done(QDialog::Accepted);
    // runFinished was the run's last call: nothing will wait on this thread.
    if (runner_) {
        runner_->wait();
        // The result is copied now because end() below drops the runner.
        result_ = runner_->result();
    }
    end(false);
}

void WaitDialog::stop() {
    if (ended_ || !started_) return;
    // The result is set to Stopped first, and the observer is detached before the runner is told
    // to stop, so worker callbacks no longer reach the dialog.
    stopped_ = true;
    result_ = RunResult{};
    result_.outcome = RunOutcome::Stopped;
    result_.kind = RunKind::Stopped;
    observer_->detach();
    if (runner_) {
        runner_->stop();
        // The reaper waits for the stopping runner on its own thread, so the UI does not block.
        RunnerReaper::instance().retire(runner_);
    }
    if (isVisible()) QDialog::done(QDialog::Rejected);
    end(true);
}

void WaitDialog::reject() {
    // Escape, or closing before begin() or after the end, behaves as usual; during a live run it
    // stops the run.
    if (!started_ || ended_) {
        QDialog::reject();
        return;
    }
    stop();
}

void WaitDialog::end(bool stopped) {
    // ended_ is set first so a re-entrant finishRun() or stop() returns early. runEnded goes out
    // last, after the timers, observer and runner are released.
    ended_ = true;
    endedAfterMs_ = clock_.isValid() ? clock_.elapsed() : 0;
    ticker_.stop();
    animation_->stop();
    observer_->detach();
    runner_.reset();
    emit runEnded(stopped);
}

}  // namespace halyard
