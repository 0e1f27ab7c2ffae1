#pragma once
// A machine prefix with the folders the copy page leaves behind (web root, cgi folder with the
// media's system.conf, streaming server with its Bin folder), installation files under C:\media,
// and the installer's globals as Step 2 and the copy page set them.
// Every message box is recorded; pages are driven by pressing their buttons.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <sstream>
#include <string>

#include "common/m_globals.h"
#include "installer/globals.h"
#include "platform/machine.h"
#include "platform/paths.h"
#include "support/form_harness.h"
#include "support/machine_prefix.h"
#include "support/temp_dir.h"

namespace testing_support {

inline constexpr const char* kConnectFailed =
    "Setup cannot communicate with MySQL server with the given login and password!";

class StepsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(platform::CreateMachine(machine.path()));
        Globals() = InstallerGlobals{};
        InstallerGlobals& g = Globals();
        g.WebRootDir = "C:\\Apache\\htdocs";
        g.CgiDir = "C:\\Apache\\cgi-bin";
        g.StreamServerDir = "C:\\Program Files\\Real\\Helix Server";
        g.FilesCopied = true;
        g.SourceDir = "C:\\media";
        g.DbUser = "root";
        for (const std::string& folder :
             {g.WebRootDir, g.CgiDir, g.StreamServerDir + "\\Bin", std::string("C:\\media")}) {
            std::filesystem::create_directories(platform::HostPath(folder));
        }
        std::filesystem::copy_file(
            std::filesystem::path(ORVANE_TEST_SOURCE_DIR) / "media/tavik_conf/system.conf",
            Host(SystemConf()));
        for (const char* file : {"config.exe", "Uninstall.exe", "uninstall.lst", "mscomctl.ocx"}) {
            WriteFile(Host(std::string("C:\\media\\") + file), std::string("content of ") + file);
        }
        SetCommandLine("C:\\media");
    }

    void TearDown() override {
        Globals() = InstallerGlobals{};
        SetCommandLine(std::string());
    }

    static std::filesystem::path Host(const std::string& windowsPath) {
        return platform::HostPath(windowsPath);
    }
    static std::string SystemConf() { return Globals().CgiDir + "\\system.conf"; }
    static std::string Conf(const std::string& key) {
        return ReadIniValue("System", key, "", SystemConf());
    }

    // True when system.conf holds `line` as a whole line (whatever its line end).
    static bool ConfHasLine(const std::string& line) {
        std::istringstream in(ReadFile(Host(SystemConf())));
        for (std::string l; std::getline(in, l);) {
            if (!l.empty() && l.back() == '\r')
                l.pop_back();
            if (l == line)
                return true;
        }
        return false;
    }

    static void Type(QLineEdit* box, const std::string& text) {
        box->setText(QString::fromStdString(text));
    }
    static std::string Text(const QLineEdit* box) { return box->text().toStdString(); }

    // The name the client library connects as when the user name is empty.
    static std::string LoginName() {
        const passwd* pw = getpwuid(geteuid());
        return pw ? pw->pw_name : "";
    }

    ScopedMachine machine;
    FormHarness harness{"install"};
};

}  // namespace testing_support
