#pragma once
// The launcher's one window: a picture with five painted buttons. Four start the installers that
// lie on the installation media, relative to the current folder (the media's root); the fifth
// closes the window. Resting the mouse on an installer's button shows that package's description.
#include <QPixmap>
#include <string>

#include "common/form.h"
#include "setup/image_control.h"

class Form1 : public Form {
public:
    Form1();

    // The controls, in the order the form holds them.
    ImageControl* imgRealServerDesc;
    ImageControl* imgTavikDesc;
    ImageControl* imgTavikBtn;
    ImageControl* imgMySqlBtn;
    ImageControl* imgRealServerbtn;
    ImageControl* imgApacheBtn;
    ImageControl* imgExitBtn;
    ImageControl* imgMySqlDesc;
    ImageControl* imgApacheDesc;

    const QPixmap& Background() const { return background_; }

    void imgRealServerbtn_Click();
    void imgApacheBtn_Click();
    void imgMySqlBtn_Click();
    void imgTavikBtn_Click();
    void imgExitBtn_Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    // Over the bare window: no description is shown.
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // Shows `shown` and hides the other three descriptions.
    void ShowDescription(ImageControl* shown);

    QPixmap background_;
};

// The command line that starts the system's own installer: "tavikV2\install.exe ", the current
// folder exactly as the platform reports it into a 255-character buffer (empty when it does not
// fit), and "\tavikV2".
std::string InstallCommandLine();
