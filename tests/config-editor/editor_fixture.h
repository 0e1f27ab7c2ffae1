#pragma once
// A machine for the configuration editor's window tests: a cgi folder that holds a small
// system.conf and is the editor's current folder, with the offscreen harness recording the
// editor's messages, file-open dialogs and end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config-editor/config_globals.h"
#include "platform/paths.h"
#include "support/form_harness.h"
#include "support/machine_prefix.h"
#include "support/temp_dir.h"

namespace config_test {

// A small site settings file: every System key, two entries per type table and three ticked types.
inline const std::string kSystemConf =
    "; site settings\r\n"
    "[System]\r\n"
    "serveraddress=web1:8080\r\n"
    "realserver=stream1\r\n"
    "realadminlogin=admin\r\n"
    "realadminpassword=s3cret\r\n"
    "realadminport=9090\r\n"
    "basedir=C:\\Program Files\\Real\\Helix Server\\Content\r\n"
    "virtualdir=http://stream1:8080/ramgen\r\n"
    "virtualmms=http://stream1:8080/asxgen\r\n"
    "database_connectstring=DBI:mysql:realmedia\r\n"
    "database_userstring=tavik\r\n"
    "database_passwordstring=dbpass\r\n"
    "adminmail=admin@example.org\r\n"
    "smtpserver=mail1\r\n"
    "icondir=/icons/\r\n"
    "\r\n"
    "[MIME-types]\r\n"
    "rm=application/vnd.rn-realmedia\r\n"
    "mp3=audio/mpeg\r\n"
    "\r\n"
    "[ICON-types]\r\n"
    "rm=rm.gif\r\n"
    "mp3=mp3.gif\r\n"
    "\r\n"
    "[Associated-Real]\r\n"
    "ext=mp3 rm ram\r\n";

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousFolder_ = std::filesystem::current_path();
        std::filesystem::create_directories(cgiHost());
        WriteConf(kSystemConf);
        ASSERT_FALSE(platform::SetCurrentDirectory(kCgi));
        SystemConfPath.clear();
    }
    void TearDown() override { std::filesystem::current_path(previousFolder_); }

    static constexpr const char* kCgi = "C:\\Apache\\cgi-bin";
    static constexpr const char* kConf = "C:\\Apache\\cgi-bin\\system.conf";

    std::filesystem::path cgiHost() const { return machine.driveC() / "Apache" / "cgi-bin"; }
    std::filesystem::path confHost() const { return cgiHost() / "system.conf"; }
    std::string Conf() const { return testing_support::ReadFile(confHost()); }
    void WriteConf(const std::string& text) const { testing_support::WriteFile(confHost(), text); }
    // A config.ini beside the editor that names the settings file.
    void WriteConfigIni(const std::string& path) const {
        testing_support::WriteFile(cgiHost() / "config.ini",
                                   "[Config]\r\nsystem.conf=" + path + "\r\n");
    }

    testing_support::ScopedMachine machine;
    testing_support::FormHarness harness{"config"};

private:
    std::filesystem::path previousFolder_;
};

}  // namespace config_test
