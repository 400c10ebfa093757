#include "gui/operations/WaitDialog.h"

#include <QEventLoop>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/common/MessageBoxes.h"
#include "gui/operations/CredentialsDialog.h"
#include "gui/operations/RunnerReaper.h"
#include "gui/operations/WaitAnimation.h"
#include "gui/operations/WaitObserver.h"

namespace halyard {

WaitDialog::WaitDialog(std::shared_ptr<OperationRunner> runner, OperationRequest request,
                       std::string deviceName, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint),
      runner_(std::move(runner)),
      request_(std::move(request)),
      deviceName_(std::move(deviceName)),
      owner_(owner) {
    setObjectName(QStringLiteral("WaitDialog"));
    setWindowModality(Qt::ApplicationModal);
    buildLayout();

    QPointer<WaitDialog> self(this);
    WaitObserver::Target target;
    target.setStatusLine = [self](const QString& text) {
        if (self) self->status_->setText(text);
    };
    target.closeWaitDialog = [self] {
        if (self) self->closeFromWorker();
    };
    target.fitResultColumns = [self] {
        if (self && self->fitColumns_) self->fitColumns_();
    };
    target.showMessage = [self](const QString& text) {
        // Owned by the main window: the box may outlive the wait dialog.
        MessageBoxes::information(self ? self->owner_.data() : nullptr, text);
    };
    target.askCredentials = [self](const QString& message) -> std::optional<Credentials> {
        QWidget* parent = self && self->isVisible() ? static_cast<QWidget*>(self.data()) : nullptr;
        return CredentialsDialog::ask(parent, message);
    };
    target.runFinished = [self] {
        if (self) self->finishRun();
    };
    observer_ = WaitObserver::create(std::move(target));
}

WaitDialog::~WaitDialog() {
    // However the dialog goes, no worker may wait on it afterwards.
    if (!ended_ && started_) {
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
    status_->setAlignment(Qt::AlignCenter);
    status_->setTextFormat(Qt::PlainText);
    auto* row = new QHBoxLayout(group);
    row->addWidget(animation_);
    row->addWidget(status_, 1);
    row->addSpacing(32);

    stopButton_ = new QPushButton(QStringLiteral("Stop"), this);
    stopButton_->setObjectName(QStringLiteral("stopButton"));
    stopButton_->setAutoDefault(false);
    stopButton_->setDefault(false);
    stopButton_->setFixedWidth(75);
    connect(stopButton_, &QPushButton::clicked, this, &WaitDialog::stop);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 8);
    layout->addWidget(group);
    layout->addWidget(stopButton_, 0, Qt::AlignHCenter);

    setFixedSize(340, 124);
}

void WaitDialog::placeOverOwner() {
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

QString WaitDialog::statusText() const { return status_->text(); }

void WaitDialog::begin() {
    if (started_) return;
    started_ = true;
    animation_->start();
    placeOverOwner();
    show();
    stopButton_->setFocus();
    if (runner_) {
        runner_->start(request_, deviceName_, observer_);
    } else {
        end(false);
    }
}

void WaitDialog::run() {
    begin();
    if (ended_) return;
    QEventLoop loop;
    connect(this, &WaitDialog::runEnded, &loop, &QEventLoop::quit);
    loop.exec();
}

void WaitDialog::closeFromWorker() {
    // The box goes now; the run ends with runFinished, after the result message.
    animation_->stop();
    QDialog::done(QDialog::Accepted);
}

void WaitDialog::finishRun() {
    if (ended_) return;
    if (isVisible()) QDialog::done(QDialog::Accepted);
    // runFinished was the run's last call: nothing will wait on this thread.
    if (runner_) runner_->wait();
    end(false);
}

void WaitDialog::stop() {
    if (ended_ || !started_) return;
    stopped_ = true;
    observer_->detach();
    if (runner_) {
        runner_->stop();
        RunnerReaper::instance().retire(runner_);
    }
    if (isVisible()) QDialog::done(QDialog::Rejected);
    end(true);
}

void WaitDialog::reject() {
    if (!started_ || ended_) {
        QDialog::reject();
        return;
    }
    stop();
}

void WaitDialog::end(bool stopped) {
    ended_ = true;
    animation_->stop();
    observer_->detach();
    runner_.reset();
    emit runEnded(stopped);
}

}  // namespace halyard
