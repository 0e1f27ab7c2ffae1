#include "installer/animation_control.h"

#include <QByteArray>
#include <QPixmap>
#include <optional>
#include <string>

#include "platform/paths.h"
#include "platform/whole_file.h"

AnimationControl::AnimationControl(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
    connect(&timer_, &QTimer::timeout, this,
            [this] { ShowFrame((current_ + 1) % std::max(1, FrameCount())); });
}

bool AnimationControl::Open(const std::string& file) {
    Stop();
    clip_ = {};
    clear();
    // A clip that is no regular file (a pipe on the media would hold the page for good) is none.
    const std::optional<std::string> bytes = platform::ReadWholeFile(platform::HostPath(file));
    if (!bytes || bytes->empty())
        return false;
    std::string error;
    AviClip clip;
    if (!ReadAvi(QByteArray::fromStdString(*bytes), clip, error))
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
