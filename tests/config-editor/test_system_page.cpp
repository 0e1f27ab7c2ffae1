// The System page: locating system.conf, showing its System keys, and Next writing them back with
// the plug-ins' qmconfig.cfg.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <map>
#include <string>
#include <vector>

#include "common/dlgFolderPick.h"
#include "common/twips.h"
#include "config-editor/frmStep1.h"
#include "config-editor/frmStep2.h"
#include "editor_fixture.h"
#include "platform/files.h"

using config_test::EditorTest;
using testing_support::ReadFile;
using testing_support::WriteFile;

namespace {

// Fixture for the System page. The helpers read back system.conf and qmconfig.cfg from the
// machine's drive C.
class SystemPage : public EditorTest {
protected:
    // Opens the page with config.ini naming the fixture's settings file.
    frmStep1* Open() {
        // With config.ini naming the fixture's file, opening the page asks no file-open question.
        WriteConfigIni(kConf);
        return SwitchTo<frmStep1>(nullptr);
    }
    std::filesystem::path QmConfigHost() const {
        return machine.driveC() / "Windows" / "System32" / "qmconfig.cfg";
    }
    // The lines of the file's section System, as they stand in the file.
    std::vector<std::string> SystemLines() const {
        // Walks the file line by line, dropping a trailing '\r'. A line starting with '[' turns
        // the flag on or off, and only non-blank lines under [System] are kept. With kSystemConf,
        // index 12 is smtpserver.
        std::vector<std::string> lines;
        const std::string text = Conf();
        bool inSystem = false;
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!line.empty() && line[0] == '[') {
                // Only an exact "[System]" header counts. Any other header ends the section.
                inSystem = line == "[System]";
            } else if (inSystem && !line.empty()) {
                lines.push_back(line);
            }
            // Skips past the '\n'. On the last line end equals the size, so the loop stops.
            start = end + 1;
        }
        return lines;
    }
    // Checks the single message the editor shows when it has no file, with its spelling as shown.
    // No form remains and the program has ended once.
    void ExpectClosedWithFileNotChosen() {
        ASSERT_EQ(harness.messages.size(), 1u);
        EXPECT_EQ(harness.messages[0].text, "File not choosen, exiting configurator");
        EXPECT_EQ(harness.messages[0].caption, "config");
        EXPECT_EQ(harness.messages[0].icon, MessageIcon::None);
        EXPECT_EQ(harness.LoadedCount(), 0u);
        EXPECT_EQ(harness.programEnds, 1);
    }
};

TEST_F(SystemPage, ShowsTheSystemKeysOfTheFileThatConfigIniNamesAndChangesNoFile) {
    WriteConfigIni(kConf);
    const std::string configIni = ReadFile(cgiHost() / "config.ini");
    auto* page = SwitchTo<frmStep1>(nullptr);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
    // config.ini answered the question, so no file-open dialog was shown.
    EXPECT_TRUE(harness.fileOpenRequests.empty());
    EXPECT_EQ(SystemConfPath, kConf);

    const std::map<std::string, std::string> expected = {
        {"txtWeb", "web1"},
        {"txtWebPort", "8080"},
        {"txtRealServer", "stream1"},
        {"txtRealPort", "9090"},
        {"txtRealBase", "C:\\Program Files\\Real\\Helix Server\\Content"},
        {"txtVirtualDir", "http://stream1:8080/ramgen"},
        {"txtRealLogin", "admin"},
        {"txtRealPasswd", "s3cret"},
        {"txtDatabase", "DBI:mysql:realmedia"},
        {"txtDBLogin", "tavik"},
        {"txtDBPasswd", "dbpass"},
        {"txtEmail", "admin@example.org"},
        {"txtSmtp", "mail1"},
        {"txtIcon", "/icons/"},
    };
    // There are fourteen boxes. serveraddress fills two of them, txtWeb and txtWebPort, while
    // virtualmms has no box.
    EXPECT_EQ(page->findChildren<QLineEdit*>().size(), expected.size());
    for (const auto& [name, value] : expected) {
        const auto* box = page->findChild<QLineEdit*>(QString::fromStdString(name));
        ASSERT_NE(box, nullptr) << name;
        EXPECT_EQ(box->text().toStdString(), value) << name;
    }
    // The passwords show a "*" for every character.
    EXPECT_EQ(page->txtRealPasswd->displayText(), "******");
    EXPECT_EQ(page->txtDBPasswd->displayText(), "******");
    EXPECT_EQ(page->txtDBLogin->displayText(), "tavik");

    // Opening writes neither file.
    EXPECT_EQ(Conf(), config_test::kSystemConf);
    EXPECT_EQ(ReadFile(cgiHost() / "config.ini"), configIni);
    EXPECT_TRUE(harness.messages.empty());
}

TEST_F(SystemPage, WithoutConfigIniTheFileOpenDialogAsksForTheFile) {
    // Queues the path that the next file-open dialog returns.
    harness.OnNextFileOpen(std::string(kConf));
    auto* page = SwitchTo<frmStep1>(nullptr);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(harness.fileOpenRequests.size(), 1u);
    const FileOpenRequest& request = harness.fileOpenRequests[0];
    EXPECT_EQ(request.title, "Please locate system.conf in web server's cgi-bin directory");
    EXPECT_EQ(request.filter, "Config file (*.conf) | *.conf");
    EXPECT_EQ(request.fileName, "system.conf");
    EXPECT_TRUE(request.fileMustExist);
    EXPECT_EQ(SystemConfPath, kConf);
    EXPECT_EQ(page->txtWeb->text(), "web1");
    // Reading config.ini with an empty default never creates it.
    EXPECT_FALSE(std::filesystem::exists(cgiHost() / "config.ini"));
}

TEST_F(SystemPage, AConfigIniWithoutTheKeyOrWithAnEmptyValueStillAsks) {
    // Three files with no usable value: an empty value, the key in another section, and another
    // key. Each one still leads to the dialog, and config.ini is never rewritten with the chosen
    // path.
    for (const std::string ini : {"[Config]\r\nsystem.conf=\r\n", "[Other]\r\nsystem.conf=x\r\n",
                                  "[Config]\r\nother=C:\\x.conf\r\n"}) {
        WriteFile(cgiHost() / "config.ini", ini);
        harness.OnNextFileOpen(std::string(kConf));
        auto* page = SwitchTo<frmStep1>(nullptr);
        ASSERT_NE(page, nullptr) << ini;
        // Unloading lets the next SwitchTo open the page afresh.
        page->Unload();
        EXPECT_EQ(ReadFile(cgiHost() / "config.ini"), ini);
    }
    EXPECT_EQ(harness.fileOpenRequests.size(), 3u);
}

struct OpeningFailure {
    const char* what;
    std::string configIni;       // empty: none
    std::string conf;            // the settings file's text
    bool dialogAnswers = false;  // the dialog picks the fixture's file (else it is cancelled)
};

// Every way of ending up without a usable settings file shows one message and ends the program
// without writing it. A value of only blanks counts as missing. When config.ini names a file that
// is not there, the program ends with no dialog.
TEST_F(SystemPage, AnOpeningWithoutASettingsFileSaysSoAndEndsTheProgram) {
    const std::vector<OpeningFailure> cases = {
        {"dialog cancelled", "", config_test::kSystemConf, false},
        {"serveraddress empty", "", "[System]\r\nserveraddress=\r\nrealserver=s\r\n", true},
        {"serveraddress missing", "", "[System]\r\nrealserver=s\r\n", true},
        {"serveraddress only blanks", "", "[System]\r\nserveraddress=   \r\n", true},
        {"not a settings file", "", "hello\r\n", true},
        {"config.ini names no file", "C:\\Apache\\cgi-bin\\nothere.conf", config_test::kSystemConf,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh harness per case keeps messages, requests and program ends separate.
        testing_support::FormHarness local("config");
        // Removes the previous case's config.ini so each case starts without one unless it writes
        // its own.
        std::filesystem::remove(cgiHost() / "config.ini");
        if (!c.configIni.empty())
            WriteConfigIni(c.configIni);
        WriteConf(c.conf);
        if (c.dialogAnswers)
            local.OnNextFileOpen(std::string(kConf));
        EXPECT_EQ(SwitchTo<frmStep1>(nullptr), nullptr);
        ASSERT_EQ(local.messages.size(), 1u);
        EXPECT_EQ(local.messages[0].text, "File not choosen, exiting configurator");
        EXPECT_EQ(local.messages[0].caption, "config");
        EXPECT_EQ(local.LoadedCount(), 0u);
        EXPECT_EQ(local.programEnds, 1);
        EXPECT_EQ(local.fileOpenRequests.size(), c.configIni.empty() ? 1u : 0u);
        EXPECT_EQ(Conf(), c.conf) << "opening never writes the file";
    }
}

struct AddressCase {
    std::string serveraddress;
    std::string web;
    std::string port;
    std::string writtenBack;  // by Next without changes
};

TEST_F(SystemPage, TheServerAddressSplitsAtItsColonsAndThePortDefaultsTo80) {
    // The first field is the host and the second is the port. Further fields are dropped, so
    // "a:b:c" writes "a:b". An empty port becomes 80, which is why "a::c" writes back "a:80". An
    // empty host stays empty.
    const std::vector<AddressCase> cases = {
        {"web1:8080", "web1", "8080", "web1:8080"},
        {"web1", "web1", "80", "web1:80"},
        {"web1:", "web1", "80", "web1:80"},
        {"a:b:c", "a", "b", "a:b"},
        {"a::c", "a", "80", "a:80"},
        {":8080", "", "8080", ":8080"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serveraddress);
        WriteConf("[System]\r\nserveraddress=" + c.serveraddress +
                  "\r\ndatabase_userstring=tavik\r\n");
        auto* page = Open();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->txtWeb->text().toStdString(), c.web);
        EXPECT_EQ(page->txtWebPort->text().toStdString(), c.port);
        page->btnNext->click();
        // serveraddress is the first line of the section.
        EXPECT_EQ(SystemLines()[0], "serveraddress=" + c.writtenBack);
        // Closes the MIME page, so the next Open starts with nothing loaded.
        Form::EndProgram();
    }
}

TEST_F(SystemPage, NextWritesEveryKeyAsTypedInItsOrderAndKeepsEveryOtherLine) {
    // No icondir in the file: Next adds it, also with an empty value.
    WriteConf(
        "; keep me\r\n[System]\r\nserveraddress=web1:8080\r\nvirtualmms=http://s:8080/asxgen\r\n"
        "\r\n[MIME-types]\r\nrm=application/vnd.rn-realmedia\r\n");
    auto* page = Open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->txtIcon->text(), "");
    // Blanks are kept as typed, and the empty port makes the written address end in ":".
    page->txtWeb->setText(" web2 ");
    page->txtWebPort->setText("");  // no default on Next: the address ends in ":"
    page->txtRealServer->setText("stream2");
    page->txtRealBase->setText("D:\\Real\\Content\\");
    page->txtVirtualDir->setText("http://stream2:8080/ramgen");
    page->txtDatabase->setText("DBI:mysql:realmedia");
    page->txtDBLogin->setText("tavik");
    // "=" and ";" in a value are written untouched.
    page->txtDBPasswd->setText("p=w;");
    page->txtRealPort->setText("9090");
    page->txtRealLogin->setText("admin");
    page->txtRealPasswd->setText("a;b=c");
    page->txtSmtp->setText("mail2");
    page->txtEmail->setText("root@example.org");
    page->btnNext->click();

    // Keys already in the file keep their place, here serveraddress and virtualmms. Missing keys
    // follow in this fixed order, and icondir is written even though it is empty.
    EXPECT_EQ(SystemLines(), (std::vector<std::string>{
                                 "serveraddress= web2 :",
                                 "virtualmms=http://s:8080/asxgen",
                                 "realserver=stream2",
                                 "basedir=D:\\Real\\Content\\",
                                 "virtualdir=http://stream2:8080/ramgen",
                                 "database_connectstring=DBI:mysql:realmedia",
                                 "database_userstring=tavik",
                                 "database_passwordstring=p=w;",
                                 "icondir=",
                                 "realadminport=9090",
                                 "realadminlogin=admin",
                                 "realadminpassword=a;b=c",
                                 "smtpserver=mail2",
                                 "adminmail=root@example.org",
                             }));
    const std::string conf = Conf();
    // The comment before the section stays at the top of the file.
    EXPECT_EQ(conf.rfind("; keep me\r\n[System]\r\n", 0), 0u);
    EXPECT_NE(conf.find("[MIME-types]\r\nrm=application/vnd.rn-realmedia\r\n"), std::string::npos);
}

TEST_F(SystemPage, NextWithoutChangesWritesTheSameValuesBack) {
    auto* page = Open();
    ASSERT_NE(page, nullptr);
    page->btnNext->click();
    // Byte for byte the same file, blank lines and comment included.
    EXPECT_EQ(Conf(), config_test::kSystemConf);
}

TEST_F(SystemPage, AValueLongerThan254CharactersIsShownAndSavedWhole) {
    // Longer than ReadIniValue's 254 characters, and than a text box's usual limit.
    const std::string longDir = "http://stream1:8080/" + std::string(40000, 'v');
    WriteConf("[System]\r\nserveraddress=web1:80\r\nvirtualdir=" + longDir + "\r\n");
    auto* page = Open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->txtVirtualDir->text().toStdString(), longDir);
    page->btnNext->click();
    // virtualdir is the second line of the section.
    EXPECT_EQ(SystemLines()[1], "virtualdir=" + longDir);
}

TEST_F(SystemPage, EightBitTextIsWindows1252FromTheFileToTheBoxAndBack) {
    // An e-mail address and a password written by hand in the code page.
    WriteConf(
        "[System]\r\nserveraddress=web1:80\r\nadminmail=ren\xe9@example.org\r\n"
        "database_passwordstring=p\xe4ss\x80\r\ndatabase_userstring=tavik\r\n");
    auto* page = Open();
    ASSERT_NE(page, nullptr);
    // The file's bytes E9, E4 and 80 appear in the boxes as é, ä and €.
    EXPECT_EQ(page->txtEmail->text(), QString::fromUtf8("ren\xc3\xa9@example.org"));
    EXPECT_EQ(page->txtDBPasswd->text(), QString::fromUtf8("p\xc3\xa4ss\xe2\x82\xac"));
    // An edit of another part of the box keeps the 8-bit character as its byte.
    page->txtEmail->setFocus();
    page->txtEmail->setCursorPosition(page->txtEmail->text().size());
    // Types "m" at the end of the address, leaving the é untouched.
    QTest::keyClicks(page->txtEmail, "m");
    page->btnNext->click();
    const std::vector<std::string> lines = SystemLines();
    EXPECT_EQ(lines[1], "adminmail=ren\xe9@example.orgm");
    EXPECT_EQ(lines[2], "database_passwordstring=p\xe4ss\x80");
    // The plug-in file gets the same bytes as system.conf.
    EXPECT_EQ(ReadFile(QmConfigHost()), "localhost realmedia tavik p\xe4ss\x80");
    // What is typed is stored in the code page too.
    Form::EndProgram();
    page = Open();
    ASSERT_NE(page, nullptr);
    page->txtEmail->setText(QString::fromUtf8("r\xc3\xa9n\xe2\x82\xac@example.org"));
    page->btnNext->click();
    // The typed é and € are stored as the single bytes E9 and 80.
    EXPECT_EQ(SystemLines()[1], "adminmail=r\xe9n\x80@example.org");
}

TEST_F(SystemPage, ALineBreakPastedIntoABoxNeverBecomesALineOfTheFile) {
    auto* page = Open();
    ASSERT_NE(page, nullptr);
    page->txtSmtp->setFocus();
    page->txtSmtp->selectAll();
    QGuiApplication::clipboard()->setText(QStringLiteral("mail1\r\n[MIME-types]\r\nevil=x/y"));
    // Pastes text holding line breaks and a section header into the SMTP box.
    QTest::keyClick(page->txtSmtp, Qt::Key_V, Qt::ControlModifier);
    // Enter presses Next. The key still reads only "mail1", and the pasted section is never
    // written.
    harness.PressEnterOn(page->txtSmtp);
    ASSERT_NE(harness.Find<frmStep2>(), nullptr);
    EXPECT_EQ(SystemLines()[12], "smtpserver=mail1");
    EXPECT_EQ(Conf().find("evil"), std::string::npos);
}

struct QmCase {
    std::string login;
    std::string password;
    std::string file;
};

// qmconfig.cfg in System32 is rewritten whole as one line: "localhost realmedia", the login, then
// the password. The old second line goes, and an empty password leaves a trailing blank. The copy
// under Real\Bin is never touched.
TEST_F(SystemPage, NextRewritesTheSystemFoldersQmconfigFromTheDatabaseLogin) {
    const std::vector<QmCase> cases = {
        {"tavik", "dbpass", "localhost realmedia tavik dbpass"},
        {"root", "", "localhost realmedia root "},
    };
    // The streaming server's own copy is not the editor's.
    const auto binCopy = machine.driveC() / "Real" / "Bin" / "qmconfig.cfg";
    std::filesystem::create_directories(binCopy.parent_path());
    WriteFile(binCopy, "localhost realmedia old old");
    WriteFile(QmConfigHost(), "localhost realmedia old old\r\nsecond line\r\n");
    // Each pass opens the page anew and ends the program afterwards.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto* page = Open();
        ASSERT_NE(page, nullptr);
        page->txtDBLogin->setText(QString::fromStdString(c.login));
        page->txtDBPasswd->setText(QString::fromStdString(c.password));
        page->btnNext->click();
        EXPECT_EQ(ReadFile(QmConfigHost()), c.file);
        Form::EndProgram();
    }
    EXPECT_EQ(ReadFile(binCopy), "localhost realmedia old old");
}

// An account that qmconfig.cfg or system.conf could not give back as typed is refused, and
// neither file changes: an empty login would make the plug-ins take the password for the login,
// and a password in matching quotes would come back without them.
TEST_F(SystemPage, AnAccountTheSettingsFilesCannotHoldIsRefusedAndNothingIsWritten) {
    WriteFile(QmConfigHost(), "localhost realmedia old old");
    // 300 characters, one more than the limit.
    const std::string longWord(300, 'w');
    const struct {
        std::string login, password;
        const char* says;
    } cases[] = {
        {"", "pw", "cannot hold an empty MySQL login"},
        {"my user", "pw", "cannot hold a blank"},
        {"user", "a b", "cannot hold a blank"},
        {"user", " ", "cannot hold a blank"},
        {"user", "a\tb", "cannot hold a blank"},
        {longWord, "pw", "longer than 299 characters"},
        {"user", longWord, "longer than 299 characters"},
        {"user", std::string(300, '\xE9'), "longer than 299 characters"},
        {"user", "\"pw\"", "begins and ends with the same quote"},
        {"user", "'pw'", "begins and ends with the same quote"},
        {"\"user\"", "pw", "begins and ends with the same quote"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.login + "|" + c.password);
        auto* page = Open();
        ASSERT_NE(page, nullptr);
        const std::string before = Conf();
        page->txtDBLogin->setText(QString::fromLatin1(c.login));
        page->txtDBPasswd->setText(QString::fromLatin1(c.password));
        page->txtSmtp->setText("changed");
        // The harness is shared across cases, so messages are cleared to count only the one from
        // this Next.
        harness.messages.clear();
        page->btnNext->click();
        ASSERT_EQ(harness.messages.size(), 1u);
        EXPECT_NE(harness.messages[0].text.find(c.says), std::string::npos)
            << harness.messages[0].text;
        EXPECT_EQ(harness.messages[0].caption, "config");
        EXPECT_EQ(harness.messages[0].icon, MessageIcon::None);
        // The page stays and no next page opens. Neither file takes the SMTP change either.
        EXPECT_EQ(harness.Find<frmStep1>(), page);
        EXPECT_EQ(harness.Find<frmStep2>(), nullptr);
        EXPECT_EQ(Conf(), before);
        EXPECT_EQ(ReadFile(QmConfigHost()), "localhost realmedia old old");
        Form::EndProgram();
    }
}

// The longest words, and quotes that are not a matching pair, are written as typed.
TEST_F(SystemPage, AnAccountAtTheLimitsIsWrittenAsTyped) {
    // A quote, 297 letters and a different quote make 299 characters, the longest allowed. Since
    // the quotes differ, they are not a matching pair.
    const std::string longest = "\"" + std::string(297, 'p') + "'";
    auto* page = Open();
    ASSERT_NE(page, nullptr);
    // Starts with a quote but does not end with one, so the login is accepted.
    page->txtDBLogin->setText("'user");
    page->txtDBPasswd->setText(QString::fromLatin1(longest));
    page->btnNext->click();
    EXPECT_TRUE(harness.messages.empty());
    EXPECT_NE(harness.Find<frmStep2>(), nullptr);
    EXPECT_EQ(ReadFile(QmConfigHost()), "localhost realmedia 'user " + longest);
}

TEST_F(SystemPage, NextOpensTheMimeTypePageAndClosesThisOne) {
    auto* page = Open();
    ASSERT_NE(page, nullptr);
    page->btnNext->click();
    auto* mime = harness.Find<frmStep2>();
    ASSERT_NE(mime, nullptr);
    EXPECT_TRUE(mime->isVisible());
    EXPECT_EQ(harness.Find<frmStep1>(), nullptr);
    // Next swaps the pages: only the MIME page is loaded, and the program keeps running.
    EXPECT_EQ(harness.LoadedCount(), 1u);
    EXPECT_EQ(harness.programEnds, 0);
}

TEST_F(SystemPage, EnterInABoxPressesNext) {
    auto* page = Open();
    ASSERT_NE(page, nullptr);
    page->txtSmtp->setText("mail3");
    // Next is the default button, so Enter in a text box presses it and saves what was typed.
    harness.PressEnterOn(page->txtSmtp);
    EXPECT_NE(harness.Find<frmStep2>(), nullptr);
    EXPECT_EQ(SystemLines()[12], "smtpserver=mail3");
}

TEST_F(SystemPage, EnterOnTheFocusedBrowseButtonOpensThePickerAndSavesNothing) {
    auto* page = Open();
    ASSERT_NE(page, nullptr);
    const std::string before = Conf();
    // The focused "..." button takes Enter itself. It opens the picker, and the page stays without
    // saving.
    harness.PressEnterOn(page->btnRealBrowse);
    EXPECT_NE(page->Picker, nullptr);
    EXPECT_EQ(harness.Find<frmStep1>(), page);
    EXPECT_EQ(Conf(), before);
}

TEST_F(SystemPage, FilledBoxesShowTheStartOfTheirText) {
    WriteConf(
        "[System]\r\nserveraddress=web1:80\r\nadminmail=administrator.of.the.site@"
        "example.org\r\n");
    auto* page = Open();
    ASSERT_NE(page, nullptr);
    // Every box has its cursor at 0, so a long value shows its beginning.
    for (QLineEdit* box : page->findChildren<QLineEdit*>())
        EXPECT_EQ(box->cursorPosition(), 0) << box->objectName().toStdString();
}

TEST_F(SystemPage, AQmconfigThatCannotBeWrittenIsReportedAndThePageStays) {
    WriteFile(QmConfigHost(), "localhost realmedia old old");
    ASSERT_FALSE(platform::SetFileAttributes("C:\\Windows\\System32\\qmconfig.cfg",
                                             platform::FILE_ATTRIBUTE_READONLY));
    auto* page = Open();
    ASSERT_NE(page, nullptr);
    page->txtSmtp->setText("mail9");
    page->btnNext->click();
    ASSERT_EQ(harness.messages.size(), 1u);
    // The expected text for a permission error. The message must carry it after "\n\r".
    const platform::Error denied = platform::MakeError(platform::kPermissionDenied, "");
    EXPECT_NE(harness.messages[0].text.find("\n\r" + denied.description), std::string::npos)
        << harness.messages[0].text;
    // The message never shows the password.
    EXPECT_EQ(harness.messages[0].text.find("dbpass"), std::string::npos) << "no password shown";
    EXPECT_EQ(ReadFile(QmConfigHost()), "localhost realmedia old old");
    EXPECT_EQ(harness.Find<frmStep1>(), page);
    EXPECT_EQ(harness.Find<frmStep2>(), nullptr);
    // The keys were written before the plug-in file.
    EXPECT_EQ(SystemLines()[12], "smtpserver=mail9");
}

// A read-only system.conf gives no message. The file stays as it was, and Next still moves on.
TEST_F(SystemPage, AReadOnlySettingsFileIsPassedOverSilently) {
    auto* page = Open();
    ASSERT_NE(page, nullptr);
    ASSERT_FALSE(platform::SetFileAttributes(kConf, platform::FILE_ATTRIBUTE_READONLY));
    page->txtSmtp->setText("mail9");
    page->btnNext->click();
    EXPECT_TRUE(harness.messages.empty());
    EXPECT_EQ(Conf(), config_test::kSystemConf);
    EXPECT_NE(harness.Find<frmStep2>(), nullptr);
}

// Back opens the System page again and reads config.ini again, so no dialog is shown.
TEST_F(SystemPage, BackFromTheMimePageLocatesTheFileAgain) {
    // With config.ini: no dialog, also after Back.
    auto* page = Open();
    ASSERT_NE(page, nullptr);
    page->btnNext->click();
    harness.Find<frmStep2>()->btnBack->click();
    ASSERT_NE(harness.Find<frmStep1>(), nullptr);
    EXPECT_TRUE(harness.fileOpenRequests.empty());
    EXPECT_EQ(harness.Find<frmStep1>()->txtWeb->text(), "web1");
}

TEST_F(SystemPage, WithoutConfigIniEveryReturnAsksAgainAndAnotherFileIsUsedFromThenOn) {
    const std::string other = "C:\\Apache\\other.conf";
    WriteFile(machine.driveC() / "Apache" / "other.conf",
              "[System]\r\nserveraddress=web7\r\ndatabase_userstring=tavik\r\n"
              "[MIME-types]\r\nogg=audio/ogg\r\n");
    // Two queued answers: the first for the opening, the second for the return after Back.
    harness.OnNextFileOpen(std::string(kConf));
    harness.OnNextFileOpen(other);
    SwitchTo<frmStep1>(nullptr)->btnNext->click();
    harness.Find<frmStep2>()->btnBack->click();
    auto* page = harness.Find<frmStep1>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(harness.fileOpenRequests.size(), 2u);
    // From then on, the second file is the one in use. The MIME page lists its single type.
    EXPECT_EQ(SystemConfPath, other);
    EXPECT_EQ(page->txtWeb->text(), "web7");
    page->btnNext->click();
    auto* mime = harness.Find<frmStep2>();
    ASSERT_NE(mime, nullptr);
    ASSERT_EQ(mime->ListView1->topLevelItemCount(), 1);
    EXPECT_EQ(mime->ListView1->topLevelItem(0)->text(0), "ogg");
}

TEST_F(SystemPage, CancellingTheDialogOnAReturnEndsTheProgram) {
    // Only one answer is queued, so the dialog on the return is cancelled.
    harness.OnNextFileOpen(std::string(kConf));
    SwitchTo<frmStep1>(nullptr)->btnNext->click();
    harness.Find<frmStep2>()->btnBack->click();  // the dialog is cancelled this time
    ExpectClosedWithFileNotChosen();
    // The first serveraddress line is still the original one.
    EXPECT_EQ(Conf().find("serveraddress=web1:8080"), Conf().find("serveraddress="));
}

TEST_F(SystemPage, LayoutGroupsCaptionsAndNothingCutOff) {
    auto* page = Open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->windowTitle(), "Orvane v2.0 Configuration - System");
    EXPECT_EQ(page->size(), TwipsSize(6570, 4530));
    // Different minimum and maximum sizes mean the window can be resized.
    EXPECT_NE(page->minimumSize(), page->maximumSize()) << "an ordinary resizable window";
    EXPECT_EQ(page->fraWebServer->title(), "Web server");
    EXPECT_EQ(page->fraRealServer->title(), "RealServer");
    EXPECT_EQ(page->fraMySql->title(), "MySQL");
    EXPECT_EQ(page->btnBack->text(), "< &Back");
    EXPECT_FALSE(page->btnBack->isEnabled());
    EXPECT_EQ(page->btnNext->text(), "&Next >");
    EXPECT_EQ(page->DefaultButton(), page->btnNext);
    EXPECT_EQ(page->btnRealBrowse->text(), "...");
    // Browse, Back and Next are the only push buttons.
    EXPECT_EQ(page->findChildren<QPushButton*>().size(), 3u) << "no Cancel button";

    // Each box with its label inside its group; the ungrouped ones below every group.
    const std::map<QGroupBox*, std::vector<QWidget*>> groups = {
        {page->fraWebServer, {page->txtWeb, page->txtWebPort}},
        {page->fraRealServer,
         {page->txtRealServer, page->txtRealPort, page->txtRealBase, page->btnRealBrowse,
          page->txtVirtualDir, page->txtRealLogin, page->txtRealPasswd}},
        {page->fraMySql, {page->txtDatabase, page->txtDBLogin, page->txtDBPasswd}},
    };
    for (const auto& [group, boxes] : groups) {
        for (QWidget* box : boxes) {
            EXPECT_TRUE(group->geometry().contains(box->geometry()))
                << box->objectName().toStdString();
        }
    }
    // The three boxes outside the groups touch no group's frame.
    for (QWidget* box :
         {static_cast<QWidget*>(page->txtEmail), static_cast<QWidget*>(page->txtSmtp),
          static_cast<QWidget*>(page->txtIcon)}) {
        for (const auto& [group, boxes] : groups)
            EXPECT_FALSE(group->geometry().intersects(box->geometry()));
    }
    // No two controls overlap, apart from the controls standing in their group boxes.
    std::vector<QWidget*> controls;
    // Group boxes are left out of the pairwise check, because the boxes lie inside their frames.
    for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!qobject_cast<QGroupBox*>(w))
            controls.push_back(w);
    }
    // Checks every pair once.
    for (std::size_t i = 0; i < controls.size(); ++i) {
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
                << controls[i]->objectName().toStdString() << " and "
                << controls[j]->objectName().toStdString();
        }
    }
    // No control's text is cut off.
    EXPECT_EQ(testing_support::CutOffControls(*page), std::vector<std::string>{});
}

// --- the folder picker of the base directory ---

TEST_F(SystemPage, TheBrowseButtonShowsOneModelessPickerWhoseOkFillsTheBaseFolderBox) {
    auto* page = Open();
    ASSERT_NE(page, nullptr);
    page->btnRealBrowse->click();
    dlgFolderPick* picker = page->Picker;
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_FALSE(picker->isModal());
    // The picker is modeless and not counted as a modal dialog, so the page keeps taking input
    // while it is open.
    EXPECT_EQ(harness.dialogsShown, 0) << "not shown as a modal dialog";
    // The page stays usable, and "..." again shows the same picker.
    page->txtSmtp->setText("typed while the picker is open");
    page->btnRealBrowse->click();
    // A second click brings back the same picker rather than a new one.
    EXPECT_EQ(page->Picker, picker);
    EXPECT_EQ(page->findChildren<dlgFolderPick*>().size(), 1u);

    // The picker starts at the editor's current folder, the cgi folder; a drive's root keeps its
    // backslash and a folder gets none.
    EXPECT_EQ(picker->Text1->text(), kCgi);
    picker->OKButton->click();
    EXPECT_EQ(page->txtRealBase->text(), kCgi);
    // OK fills the base folder box and clears Picker, so the next click makes a new one.
    EXPECT_EQ(page->Picker, nullptr);
    page->btnRealBrowse->click();
    ASSERT_FALSE(page->Picker->Dir1->SetPath("C:\\"));
    page->Picker->OKButton->click();
    // A drive's root keeps its backslash.
    EXPECT_EQ(page->txtRealBase->text(), "C:\\");
    EXPECT_EQ(Conf(), config_test::kSystemConf) << "nothing is written before Next";
    page->btnNext->click();
    // Nothing is saved until Next, which writes the root as the base folder.
    EXPECT_NE(Conf().find("\r\nbasedir=C:\\\r\n"), std::string::npos);
}

TEST_F(SystemPage, CancelOrTheCloseBoxOfThePickerChangesNothing) {
    auto* page = Open();
    ASSERT_NE(page, nullptr);
    const QString base = page->txtRealBase->text();
    page->btnRealBrowse->click();
    // Both Cancel and the close box clear Picker and leave the base folder box as it was.
    page->Picker->CancelButton->click();
    EXPECT_EQ(page->Picker, nullptr);
    page->btnRealBrowse->click();
    page->Picker->close();
    EXPECT_EQ(page->Picker, nullptr);
    EXPECT_EQ(page->txtRealBase->text(), base);
}

TEST_F(SystemPage, LeavingThePageClosesItsPicker) {
    auto* page = Open();
    ASSERT_NE(page, nullptr);
    page->btnRealBrowse->click();
    QPointer<dlgFolderPick> picker = page->Picker;
    // Next closes the page's picker too. It is only gone once deferred deletes are delivered.
    page->btnNext->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(picker.isNull());
    EXPECT_NE(harness.Find<frmStep2>(), nullptr);
}

}  // namespace
