#include "config-editor/frmStep1.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <limits>
#include <vector>

#include "common/dlgFolderPick.h"
#include "common/edit_box.h"
#include "common/file_dialog.h"
#include "common/m_globals.h"
#include "common/message_box.h"
#include "common/plugin_account.h"
#include "common/qmconfig.h"
#include "config-editor/config_globals.h"
#include "config-editor/frmStep2.h"
#include "platform/profile_string.h"

namespace {

constexpr const char* kSection = "System";
constexpr int kBoxHeight = 285;
constexpr int kLabelHeight = 255;

// The whole value of a key of `SystemConfPath`'s section System. ReadIniValue stops at 254
// characters, and Next would then write a longer value back cut; so a value that fills its
// buffer is read again through a buffer large enough for all of it.
std::string ReadSystemKey(const std::string& key) {
    std::string value = ReadIniValue(kSection, key, "", SystemConfPath);
    for (std::size_t size = 1024; value.size() >= 254; size *= 2) {
        std::vector<char> buffer(size, '\0');
        const std::size_t copied = platform::GetPrivateProfileString(
            kSection, key, "", buffer.data(), buffer.size(), SystemConfPath);
        value.assign(buffer.data(), copied);
        if (copied + 1 < size)
            break;
    }
    return value;
}

// The password boxes show "*" for every character.
void HideTyping(QLineEdit* box) {
    box->setEchoMode(QLineEdit::Password);
    box->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
}

}  // namespace

QLineEdit* frmStep1::MakeBox(const char* name, int left, int top, int width) {
    auto* box = Make<EditBox>(name, left, top, width, kBoxHeight);
    box->setMaxLength(std::numeric_limits<int>::max());  // no limit: a long value is kept whole
    return box;
}

frmStep1::frmStep1() : EditorPage(QStringLiteral("Orvane v2.0 Configuration - System")) {
    // The group boxes come first, so the labels and boxes drawn over them stay on top.
    fraWebServer = Make<QGroupBox>("fraWebServer", 120, 60, 3060, 1260);
    fraWebServer->setTitle(QStringLiteral("Web server"));
    fraMySql = Make<QGroupBox>("fraMySql", 3300, 60, 3150, 1260);
    fraMySql->setTitle(QStringLiteral("MySQL"));
    fraRealServer = Make<QGroupBox>("fraRealServer", 120, 1380, 6330, 1590);
    fraRealServer->setTitle(QStringLiteral("RealServer"));

    // Each label sits 30 twips below the top of its box, so their texts line up.
    const auto label = [this](const char* name, const char* text, int left, int boxTop, int width) {
        MakeLabel(name, QString::fromLatin1(text), left, boxTop + 30, width, kLabelHeight);
    };

    label("lblWeb", "Web server address:", 240, 300, 1560);
    txtWeb = MakeBox("txtWeb", 1830, 300, 1230);
    label("lblWebPort", "Port:", 240, 630, 1560);
    txtWebPort = MakeBox("txtWebPort", 1830, 630, 1230);

    label("lblDatabase", "Database:", 3420, 300, 840);
    txtDatabase = MakeBox("txtDatabase", 4320, 300, 2010);
    label("lblDBLogin", "Login:", 3420, 630, 840);
    txtDBLogin = MakeBox("txtDBLogin", 4320, 630, 2010);
    label("lblDBPasswd", "Password:", 3420, 960, 840);
    txtDBPasswd = MakeBox("txtDBPasswd", 4320, 960, 2010);
    HideTyping(txtDBPasswd);

    label("lblRealServer", "RealServer address:", 240, 1620, 1980);
    txtRealServer = MakeBox("txtRealServer", 2250, 1620, 1410);
    label("lblRealPort", "Port:", 3780, 1620, 1260);
    txtRealPort = MakeBox("txtRealPort", 5100, 1620, 1230);
    label("lblRealBase", "RealServer base directory:", 240, 1950, 1980);
    txtRealBase = MakeBox("txtRealBase", 2250, 1950, 3750);
    btnRealBrowse = MakeButton("btnRealBrowse", QStringLiteral("..."), 6030, 1950, 300, kBoxHeight);
    label("lblVirtualDir", "Virtual directory:", 240, 2280, 1980);
    txtVirtualDir = MakeBox("txtVirtualDir", 2250, 2280, 4080);
    label("lblRealLogin", "Admin login:", 240, 2610, 1980);
    txtRealLogin = MakeBox("txtRealLogin", 2250, 2610, 1410);
    label("lblRealPasswd", "Admin password:", 3780, 2610, 1260);
    txtRealPasswd = MakeBox("txtRealPasswd", 5100, 2610, 1230);
    HideTyping(txtRealPasswd);

    label("lblEmail", "Admin e-mail:", 240, 3090, 1980);
    txtEmail = MakeBox("txtEmail", 2250, 3090, 1410);
    label("lblSmtp", "SMTP server:", 3780, 3090, 1260);
    txtSmtp = MakeBox("txtSmtp", 5100, 3090, 1230);
    label("lblIcon", "Icon directory:", 240, 3420, 1980);
    txtIcon = MakeBox("txtIcon", 2250, 3420, 4080);

    btnBack = MakeBackButton();
    btnBack->setEnabled(false);
    btnNext = MakeButton("btnNext", QStringLiteral("&Next >"), 5280, 4080, 1155, 315);
    SetDefaultButton(btnNext);

    connect(btnNext, &QPushButton::clicked, this, [this] { btnNext_Click(); });
    connect(btnRealBrowse, &QPushButton::clicked, this, [this] { btnRealBrowse_Click(); });
}

void frmStep1::Load() {
    if (!LocateSettingsFile() || !FillPage()) {
        ShowMessage("File not choosen, exiting configurator");
        // The editor ends, also when this page was opened by Back: an add dialog left open on
        // another page goes with it, since there is no settings file left to write its entry to.
        EndProgram();
    }
}

bool frmStep1::LocateSettingsFile() {
    // An empty default: reading config.ini never writes it.
    SystemConfPath = ReadIniValue("Config", "system.conf", "", ".\\config.ini");
    if (!SystemConfPath.empty())
        return true;  // used as it stands; a file that is not there reads as empty keys
    FileOpenRequest request;
    request.title = "Please locate system.conf in web server's cgi-bin directory";
    request.filter = "Config file (*.conf) | *.conf";
    request.fileName = "system.conf";
    request.fileMustExist = true;
    const std::optional<std::string> chosen = ShowFileOpen(request);
    if (!chosen)
        return false;
    SystemConfPath = *chosen;
    return true;
}

bool frmStep1::FillPage() {
    const std::string address = ReadSystemKey("serveraddress");
    if (address.empty())
        return false;  // not the site settings file
    const std::size_t colon = address.find(':');
    ShowText(*txtWeb, address.substr(0, colon));
    std::string port;
    if (colon != std::string::npos)
        port = address.substr(colon + 1, address.find(':', colon + 1) - colon - 1);
    ShowText(*txtWebPort, port.empty() ? "80" : port);

    for (const auto& [key, box] : KeyBoxes())
        ShowText(*box, ReadSystemKey(key));
    return true;
}

std::array<frmStep1::KeyBox, 12> frmStep1::KeyBoxes() const {
    return {{
        {"realserver", txtRealServer},
        {"basedir", txtRealBase},
        {"virtualdir", txtVirtualDir},
        {"database_connectstring", txtDatabase},
        {"database_userstring", txtDBLogin},
        {"database_passwordstring", txtDBPasswd},
        {"icondir", txtIcon},
        {"realadminport", txtRealPort},
        {"realadminlogin", txtRealLogin},
        {"realadminpassword", txtRealPasswd},
        {"smtpserver", txtSmtp},
        {"adminmail", txtEmail},
    }};
}

void frmStep1::btnNext_Click() {
    // Both files must be able to give the account back as typed, or nothing is saved.
    if (const char* refusal = AccountRefusal(BoxText(*txtDBLogin), BoxText(*txtDBPasswd))) {
        ShowMessage(refusal);
        return;
    }
    // Every key is written as typed, changed or not; a key that cannot be written is passed over.
    WriteIniValue(kSection, "serveraddress", BoxText(*txtWeb) + ":" + BoxText(*txtWebPort),
                  SystemConfPath);
    for (const auto& [key, box] : KeyBoxes())
        WriteIniValue(kSection, key, BoxText(*box), SystemConfPath);

    // The plug-ins' account: a copy that cannot be written is reported as the installer reports
    // it, and the page stays open, so the administrator learns that the plug-ins still use the
    // old account.
    if (const platform::Error error = WriteQmConfig(GetSystemDir() + "\\qmconfig.cfg",
                                                    BoxText(*txtDBLogin), BoxText(*txtDBPasswd))) {
        ShowMessage(error.source + "\n\r" + error.description);
        return;
    }
    SwitchTo<frmStep2>(this);
}

void frmStep1::btnRealBrowse_Click() {
    if (!Picker) {
        // The picker belongs to this page: it goes when the page goes, so its OK never fills a
        // box of a page that has been closed. It is modeless: the page stays usable meanwhile.
        Picker = new dlgFolderPick(
            [this](const std::string& folder) { ShowText(*txtRealBase, folder); }, this);
        Picker->setModal(false);
        // Discarded when it closes, so the next "..." starts afresh.
        connect(Picker, &QDialog::finished, Picker, &QObject::deleteLater);
        connect(Picker, &QDialog::finished, this, [this] { Picker = nullptr; });
    }
    Picker->show();
    Picker->raise();
    Picker->activateWindow();
}
