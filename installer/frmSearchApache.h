#pragma once
// The search window: finds the streaming server under every drive's "Program Files" and Apache's
// root folder in the registry, sets the three folders, and on closing opens Step 2.
#include <QTimer>
#include <array>
#include <string>

#include "common/form.h"

class AnimationControl;
class QLabel;

class frmSearchApache : public Form {
public:
    frmSearchApache();

    void Load() override;
    // The search: runs once, a second after the window has been opened.
    void Timer1_Timer();

    AnimationControl* Animation1;
    QLabel* Label1;
    QTimer Timer1;

protected:
    void Unloading() override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::array<std::string, 26> drives_;
    bool found_ = false;
    bool searching_ = false;
    std::string hitPath_;
};
