#pragma once
// A picture control that lies on a form without a window of its own: it shows its picture, or,
// without one, nothing at all, so it is a transparent hot spot that only catches the mouse.
// It takes every mouse move and click made over it while it is visible, whether or not anyone
// listens, so they never reach the form beneath.
#include <QPixmap>
#include <QWidget>
#include <functional>

class ImageControl : public QWidget {
public:
    ImageControl(QWidget* parent, const QString& name, const QRect& place);

    void SetPicture(const QPixmap& picture);
    const QPixmap& Picture() const { return picture_; }

    // What a mouse move over the control, and a click on it, do; unset: nothing.
    std::function<void()> onMouseMove;
    std::function<void()> onClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPixmap picture_;
    bool pressed_ = false;
};
