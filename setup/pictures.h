#pragma once
// The launcher's pictures, all drawn here: the background with the buttons painted on it, one
// description picture per package, the hand cursor of the hot spots and the window's icon.
#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QRect>
#include <QString>
#include <vector>

// A button painted on the background, where a hot spot will catch the mouse.
struct PaintedButton {
    QRect place;
    QString caption;
    bool small = false;  // the exit button: a plain caption, no package mark
};

// The 640 x 480 background in 24-bit colour, with `buttons` painted at their places.
QImage LauncherBackground(const std::vector<PaintedButton>& buttons);

enum class LauncherPackage { StreamingServer, Apache, MySql, Orvane };

// The 360 x 232 description of one package, in 24-bit colour.
QImage PackageDescription(LauncherPackage package);

// The 32 x 32 two-colour hand of the hot spots, pointing with its finger at column 5, row 0.
QCursor HotSpotCursor();

// The window's 32 x 32 icon in 16 colours.
QIcon LauncherIcon();
