#include "gui/operations/WaitAnimation.h"

#include <QPainter>

namespace halyard {

WaitAnimation::WaitAnimation(QWidget* parent) : QWidget(parent) {
    setFixedSize(32, 32);
    connect(&timer_, &QTimer::timeout, this, [this] {
        frame_ = (frame_ + 1) % kFrames;
        update();
    });
}

void WaitAnimation::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    // Twelve spokes; the one of the current frame is darkest and the ones
    // behind it fade, so the wheel seems to turn.
    for (int i = 0; i < kFrames; ++i) {
        const int age = (frame_ - i + kFrames) % kFrames;
        QColor color(0, 70, 160);
        color.setAlphaF(1.0 - age * 0.075);
        painter.save();
        painter.rotate(i * 360.0 / kFrames);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawRoundedRect(QRectF(-1.75, -15.0, 3.5, 8.0), 1.75, 1.75);
        painter.restore();
    }
}

}  // namespace halyard
