/*
 * Draws an optional picture and turns the mouse events it receives into the onMouseMove and
 * onClick callbacks. A click needs a left press, recorded in pressed_, followed by a left release
 * still inside the control, so dragging off before releasing does nothing.
 */
#include "setup/image_control.h"

#include <QMouseEvent>
#include <QPainter>

ImageControl::ImageControl(QWidget* parent, const QString& name, const QRect& place)
    : QWidget(parent) {
    setObjectName(name);
    setGeometry(place);
    // Mouse tracking delivers moves with no button held, which the hover callback relies on.
    setMouseTracking(true);
}

void ImageControl::SetPicture(const QPixmap& picture) {
    picture_ = picture;
    update();
}

void ImageControl::paintEvent(QPaintEvent* /*event*/) {
    if (picture_.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_);
}

void ImageControl::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (onMouseMove)
        onMouseMove();
}

void ImageControl::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton)
        pressed_ = true;
}

void ImageControl::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton || !pressed_)
        return;
    pressed_ = false;
    // A click is a press and a release on the same control.
    if (rect().contains(event->position().toPoint()) && onClick)
        onClick();
}
