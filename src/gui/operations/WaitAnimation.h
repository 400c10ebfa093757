#pragma once

#include <QTimer>
#include <QWidget>

namespace halyard {

// The turning picture of the wait dialog: 12 frames of 100 ms, painted, in a
// loop without end.
class WaitAnimation : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kFrames = 12;
    static constexpr int kFrameMs = 100;

    explicit WaitAnimation(QWidget* parent = nullptr);
    int frame() const { return frame_; }
    bool running() const { return timer_.isActive(); }
    void start() { timer_.start(kFrameMs); }
    void stop() { timer_.stop(); }
    QSize sizeHint() const override { return {32, 32}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QTimer timer_;
    int frame_ = 0;
};

}  // namespace halyard
