#pragma once
// The animation control: plays the frames of an AVI file in a loop.
#include <QLabel>
#include <QTimer>
#include <string>
#include <vector>

#include "installer/avi_reader.h"

class AnimationControl : public QLabel {
public:
    explicit AnimationControl(QWidget* parent = nullptr);

    // Opens the AVI file at the Windows path `file` (a bare name is looked up in the current
    // folder). False when it cannot be read or played; the control then stays empty.
    bool Open(const std::string& file);
    void Play();
    void Stop();

    bool IsPlaying() const { return timer_.isActive(); }
    int FrameCount() const { return int(clip_.frames.size()); }

private:
    void ShowFrame(int index);

    AviClip clip_;
    int current_ = 0;
    QTimer timer_;
};
