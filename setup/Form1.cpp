#include "setup/Form1.h"

#include <QMouseEvent>
#include <QPainter>
#include <cstring>

#include "common/message_box.h"
#include "common/twips.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "setup/pictures.h"

namespace {

const char* const kCaption = "TAVIK-Setup";

// One installer on the media: the file that must be there, the command line that starts it and
// what the user is told when the file is missing.
struct Installer {
    const char* file;
    const char* commandLine;
    const char* missing;
};

const Installer kStreamingServer{"realserver\\rs900-win32.exe", "realserver\\rs900-win32.exe",
                                 "This package does not contain installation for Helix Server"};
const Installer kApache{"apache\\apache_1.3.20-win32-no_src-r2.msi",
                        "msiexec.exe /i apache\\apache_1.3.20-win32-no_src-r2.msi",
                        "This package does not contain installation for Apache Web Server"};
const Installer kMySql{"mysql\\mysql-31.23.42-win\\setup.exe",
                       "mysql\\mysql-31.23.42-win\\setup.exe",
                       "This package does not contain installation for MySQL Server"};
const char* const kOrvaneFile = "tavikV2\\install.exe";
const char* const kOrvaneMissing =
    "This package does not contain installation for QM-TAVIK Orvane software";

const char* const kNoWindowsInstaller =
    "Windows Installer needs to be installed first.\r\n"
    "Installing now...\r\n"
    "Please restart installation of Apache server upon completion of Windows Installer "
    "installation.";
const char* const kWindowsInstallerSetup = "instmsiw.exe";

// A program that exists but cannot be started is told, so a click never goes by unanswered.
void TellNotStarted(const std::string& commandLine, const platform::Error& error) {
    ShowMessage("Cannot start " + commandLine + "\r\n" + error.description, kCaption,
                MessageIcon::Critical);
}

// The package's file is looked up afresh at every click, so media put in after the launcher
// opened are found. Returns false when the file is missing (and the user has been told).
bool PackagePresent(const char* file, const char* missing) {
    if (platform::FileExists(file))
        return true;
    ShowMessage(missing, kCaption, MessageIcon::Critical);
    return false;
}

void StartInstaller(const Installer& installer) {
    if (!PackagePresent(installer.file, installer.missing))
        return;
    if (platform::Error error =
            platform::StartCommand(installer.commandLine, platform::WindowStyle::NormalFocus)) {
        TellNotStarted(installer.commandLine, error);
    }
}

}  // namespace

std::string InstallCommandLine() {
    char buffer[255];
    std::memset(buffer, 0, sizeof buffer);
    // A folder that does not fit leaves the buffer as it was: all NUL, an empty folder.
    platform::GetCurrentDirectory(sizeof buffer, buffer);
    const std::string folder(buffer, strnlen(buffer, sizeof buffer));
    return std::string(kOrvaneFile) + " " + folder + "\\tavikV2";
}

Form1::Form1() : Form(Qt::Tool | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("Form1"));
    setFixedSize(TwipsSize(9600, 7200));
    setMouseTracking(true);
    setWindowIcon(LauncherIcon());

    imgRealServerDesc = new ImageControl(this, QStringLiteral("imgRealServerDesc"),
                                         TwipsRect(3930, 3455, 5400, 3480));
    imgTavikDesc =
        new ImageControl(this, QStringLiteral("imgTavikDesc"), TwipsRect(3950, 3455, 5400, 3480));
    imgTavikBtn =
        new ImageControl(this, QStringLiteral("imgTavikBtn"), TwipsRect(480, 6120, 4095, 975));
    imgMySqlBtn =
        new ImageControl(this, QStringLiteral("imgMySqlBtn"), TwipsRect(480, 5160, 4095, 975));
    imgRealServerbtn =
        new ImageControl(this, QStringLiteral("imgRealServerbtn"), TwipsRect(480, 2880, 4095, 975));
    imgApacheBtn =
        new ImageControl(this, QStringLiteral("imgApacheBtn"), TwipsRect(480, 3960, 4065, 960));
    imgExitBtn =
        new ImageControl(this, QStringLiteral("imgExitBtn"), TwipsRect(7320, 6840, 1935, 375));
    imgMySqlDesc =
        new ImageControl(this, QStringLiteral("imgMySqlDesc"), TwipsRect(3950, 3455, 5400, 3480));
    imgApacheDesc =
        new ImageControl(this, QStringLiteral("imgApacheDesc"), TwipsRect(3950, 3455, 5400, 3480));

    const std::pair<ImageControl*, LauncherPackage> descriptions[] = {
        {imgRealServerDesc, LauncherPackage::StreamingServer},
        {imgApacheDesc, LauncherPackage::Apache},
        {imgMySqlDesc, LauncherPackage::MySql},
        {imgTavikDesc, LauncherPackage::Orvane},
    };
    for (const auto& [control, package] : descriptions) {
        control->SetPicture(QPixmap::fromImage(PackageDescription(package)));
        control->hide();
    }

    // A shown description covers the right end of the installer buttons and the top rows of the
    // exit button. The buttons lie above it and keep their whole area: a button must not shrink
    // because its own description appeared.
    const QCursor hand = HotSpotCursor();
    for (ImageControl* hotSpot :
         {imgTavikBtn, imgMySqlBtn, imgRealServerbtn, imgApacheBtn, imgExitBtn}) {
        hotSpot->raise();
        hotSpot->setCursor(hand);
    }

    background_ = QPixmap::fromImage(LauncherBackground({
        {imgRealServerbtn->geometry(), QStringLiteral("Helix Server")},
        {imgApacheBtn->geometry(), QStringLiteral("Apache Web Server")},
        {imgMySqlBtn->geometry(), QStringLiteral("MySQL Server")},
        {imgTavikBtn->geometry(), QStringLiteral("Orvane v2.0")},
        {imgExitBtn->geometry(), QStringLiteral("Exit"), true},
    }));

    imgRealServerbtn->onMouseMove = [this] { ShowDescription(imgRealServerDesc); };
    imgApacheBtn->onMouseMove = [this] { ShowDescription(imgApacheDesc); };
    imgMySqlBtn->onMouseMove = [this] { ShowDescription(imgMySqlDesc); };
    imgTavikBtn->onMouseMove = [this] { ShowDescription(imgTavikDesc); };

    imgRealServerbtn->onClick = [this] { imgRealServerbtn_Click(); };
    imgApacheBtn->onClick = [this] { imgApacheBtn_Click(); };
    imgMySqlBtn->onClick = [this] { imgMySqlBtn_Click(); };
    imgTavikBtn->onClick = [this] { imgTavikBtn_Click(); };
    imgExitBtn->onClick = [this] { imgExitBtn_Click(); };
}

void Form1::ShowDescription(ImageControl* shown) {
    for (ImageControl* d : {imgRealServerDesc, imgApacheDesc, imgMySqlDesc, imgTavikDesc})
        d->setVisible(d == shown);
}

void Form1::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, background_);
}

void Form1::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    ShowDescription(nullptr);
}

void Form1::imgRealServerbtn_Click() {
    StartInstaller(kStreamingServer);
}

void Form1::imgMySqlBtn_Click() {
    StartInstaller(kMySql);
}

void Form1::imgApacheBtn_Click() {
    if (!PackagePresent(kApache.file, kApache.missing))
        return;
    const platform::Error error =
        platform::StartCommand(kApache.commandLine, platform::WindowStyle::NormalFocus);
    if (!error)
        return;
    // The package is there but msiexec.exe is not: Windows Installer is put in place first, and
    // the user starts the Apache installation again afterwards.
    ShowMessage(kNoWindowsInstaller);
    if (platform::Error failed =
            platform::StartCommand(kWindowsInstallerSetup, platform::WindowStyle::MinimizedFocus)) {
        TellNotStarted(kWindowsInstallerSetup, failed);
    }
}

void Form1::imgTavikBtn_Click() {
    if (!PackagePresent(kOrvaneFile, kOrvaneMissing))
        return;
    const std::string commandLine = InstallCommandLine();
    if (platform::Error error =
            platform::StartCommand(commandLine, platform::WindowStyle::NormalFocus)) {
        TellNotStarted(commandLine, error);
    }
}

void Form1::imgExitBtn_Click() {
    // Programs already started keep running; they belong to no one here.
    Unload();
}
