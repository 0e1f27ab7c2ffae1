#include "installer/animation_control.h"

#include <QFile>
#include <QPixmap>

#include "platform/paths.h"

AnimationControl::AnimationControl(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
    connect(&timer_, &QTimer::timeout, this,
            [this] { ShowFrame((current_ + 1) % std::max(1, FrameCount())); });
}

bool AnimationControl::Open(const std::string& file) {
    Stop();
    clip_ = {};
    clear();
    QFile in(QString::fromStdString(platform::HostPath(file).string()));
    if (!in.open(QIODevice::ReadOnly))
        return false;
    std::string error;
    AviClip clip;
    if (!ReadAvi(in.readAll(), clip, error))
        return false;
    clip_ = std::move(clip);
    ShowFrame(0);
    return true;
}

void AnimationControl::Play() {
    if (clip_.frames.empty())
        return;
    // A clip without a frame rate plays at ten frames a second.
    const int ms =
        clip_.microsecondsPerFrame > 0 ? std::max(10, clip_.microsecondsPerFrame / 1000) : 100;
    timer_.start(ms);
}

void AnimationControl::Stop() {
    timer_.stop();
}

void AnimationControl::ShowFrame(int index) {
    if (index < 0 || index >= FrameCount())
        return;
    current_ = index;
    setPixmap(QPixmap::fromImage(clip_.frames[std::size_t(index)]));
}
