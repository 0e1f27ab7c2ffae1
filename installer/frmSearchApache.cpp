#include "installer/frmSearchApache.h"

#include <qdrawutil.h>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <array>

#include "common/m_globals.h"
#include "common/message_box.h"
#include "common/twips.h"
#include "installer/animation_control.h"
#include "installer/frmStep2.h"
#include "installer/globals.h"
#include "installer/search_dirs.h"
#include "platform/registry.h"

namespace {
const std::string kApacheKey = "Software\\Apache Group\\Apache\\";
}

// A tool window: no title bar, not in the taskbar.
frmSearchApache::frmSearchApache()
    : Form(Qt::Tool | Qt::FramelessWindowHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmSearchApache"));
    setFixedSize(TwipsSize(5730, 1020));

    Animation1 = new AnimationControl(this);
    Animation1->setObjectName(QStringLiteral("Animation1"));
    PlaceTwips(Animation1, 120, 120, 735, 735);
    Label1 = new QLabel(
        QStringLiteral(
            "Searching for Apache and RealServer installation... (this may take a while)"),
        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PlaceTwips(Label1, 1080, 240, 3615, 495);

    Timer1.setObjectName(QStringLiteral("Timer1"));
    connect(&Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    for (std::size_t i = 0; i < drives_.size(); ++i)
        drives_[i] = {char('a' + i), ':'};
}

void frmSearchApache::paintEvent(QPaintEvent* event) {
    Form::paintEvent(event);
    // No title bar: the window draws its fixed border itself.
    QPainter painter(this);
    qDrawWinPanel(&painter, rect(), palette());
}

void frmSearchApache::Load() {
    // The animation comes from the program's current folder; without it the search still runs.
    if (Animation1->Open("findfile.avi"))
        Animation1->Play();
    Timer1.start(1000);
}

void frmSearchApache::closeEvent(QCloseEvent* event) {
    // The search lets the window process events while it walks the folders; a close request
    // then (the window has no close box, but the keyboard can ask) waits for the search, which
    // closes the window itself when it is done.
    if (searching_) {
        event->ignore();
        return;
    }
    Form::closeEvent(event);
}

void frmSearchApache::Timer1_Timer() {
    Timer1.stop();
    InstallerGlobals& g = Globals();

    found_ = false;
    searching_ = true;
    for (const std::string& drive : drives_) {
        found_ = SearchDirs(drive + "\\Program Files", "rmserver.exe", hitPath_,
                            [] { QCoreApplication::processEvents(); });
        if (found_)
            break;
    }
    searching_ = false;
    if (found_) {
        g.StreamServerDir = hitPath_.substr(0, hitPath_.empty() ? 0 : hitPath_.size() - 1);
    } else {
        ShowMessage(
            "RealServer not found. It is recommended that you quit setup and install RealServer "
            "first.");
    }

    platform::HKEY key = nullptr;
    if (platform::RegOpenKeyEx(platform::HKEY_LOCAL_MACHINE, kApacheKey, &key) !=
        platform::ERROR_SUCCESS) {
        ShowMessage(
            "Apache not found. It is recommended that you quit setup and install Apache first.");
        Unload();
        return;
    }
    std::array<char, 255> name{};
    platform::RegEnumKey(key, 0, name.data(), name.size());
    platform::RegCloseKey(key);
    const std::string version(name.data());

    const std::string serverRoot =
        ReadRegString(platform::HKEY_LOCAL_MACHINE, kApacheKey + version + "\\", "ServerRoot", "");
    // "0" is what the read gives for a value it cannot read: no usable Apache, so the folders
    // stay as they were for the user to type in Step 2.
    if (!serverRoot.empty() && serverRoot != "0") {
        const std::string root = serverRoot.back() == '\\' ? serverRoot : serverRoot + "\\";
        g.WebRootDir = root + "htdocs";
        g.CgiDir = root + "cgi-bin";
    }
    Unload();
}

void frmSearchApache::Unloading() {
    Timer1.stop();
    Animation1->Stop();
    SwitchTo<frmStep2>(nullptr);
}
