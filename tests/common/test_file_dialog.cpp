#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/file_dialog.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "support/current_folder.h"
#include "support/form_harness.h"
#include "support/machine_prefix.h"
#include "support/temp_dir.h"

namespace {

struct FilterCase {
    std::string filter;
    std::vector<std::string> expected;
};

TEST(FileDialog, CommonDialogFiltersBecomeToolkitNameFilters) {
    const std::vector<FilterCase> cases = {
        // The description already shows its pattern: taken as it is, without the blanks.
        {"Config file (*.conf) | *.conf", {"Config file (*.conf)"}},
        {"Text|*.txt|All files|*.*", {"Text (*.txt)", "All files (*.*)"}},
        {"Pictures|*.bmp;*.gif", {"Pictures (*.bmp *.gif)"}},
        {"|*.ini", {"*.ini (*.ini)"}},
        {"No pattern|", {}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameFilters(c.filter), c.expected) << c.filter;
}

TEST(FileDialog, TheHarnessAnswersInOrderAndCancelsWhenNothingIsQueued) {
    testing_support::FormHarness harness("files");
    harness.OnNextFileOpen(std::string("C:\\cgi\\system.conf"));
    const FileOpenRequest request{"Find it", "Any|*.*", "a.txt", true};
    EXPECT_EQ(ShowFileOpen(request), std::optional<std::string>("C:\\cgi\\system.conf"));
    EXPECT_EQ(ShowFileOpen(request), std::nullopt);
    ASSERT_EQ(harness.fileOpenRequests.size(), 2u);
    EXPECT_EQ(harness.fileOpenRequests[0].title, "Find it");
    EXPECT_TRUE(harness.fileOpenRequests[0].fileMustExist);
}

}  // namespace

namespace {

// Without a handler the toolkit's own dialog is shown: it starts in the current folder with the
// file name and filter asked for, and hands back the Windows path of the chosen file.
class ToolkitFileDialog : public ::testing::Test {
protected:
    void SetUp() override {
        cgi_ = machine_.driveC() / "Apache" / "cgi-bin";
        std::filesystem::create_directories(cgi_);
        testing_support::WriteFile(cgi_ / "system.conf", "[System]\r\n");
        ASSERT_FALSE(platform::SetCurrentDirectory("C:\\Apache\\cgi-bin"));
        previousHandler_ = SetFileOpenHandler(nullptr);
    }
    void TearDown() override { SetFileOpenHandler(previousHandler_); }
    // Runs `answer` on the dialog once it is shown.
    static void WhenShown(std::function<void(QFileDialog&)> answer) {
        QTimer::singleShot(0, [answer] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            answer(*dialog);
        });
    }

    testing_support::ScopedMachine machine_;
    std::filesystem::path cgi_;

private:
    FileOpenHandler previousHandler_;
    // Last, so the current folder is back before the machine goes.
    testing_support::CurrentFolderGuard currentFolder_;
};

TEST_F(ToolkitFileDialog, AcceptedGivesTheWindowsPathOfTheChosenFile) {
    QString title;
    QStringList filters;
    QString folder;
    WhenShown([&](QFileDialog& dialog) {
        title = dialog.windowTitle();
        filters = dialog.nameFilters();
        folder = dialog.directory().absolutePath();
        static_cast<QDialog&>(dialog).accept();
    });
    const auto chosen = ShowFileOpen(
        {"Please locate system.conf", "Config file (*.conf) | *.conf", "system.conf", true});
    EXPECT_EQ(chosen, std::optional<std::string>("C:\\Apache\\cgi-bin\\system.conf"));
    EXPECT_EQ(title, "Please locate system.conf");
    EXPECT_EQ(filters, QStringList{"Config file (*.conf)"});
    EXPECT_EQ(std::filesystem::path(folder.toStdString()), std::filesystem::canonical(cgi_));
}

// The toolkit keeps no settings of its own in the user's home, with a machine or without one.
// (CTest runs each test in a process of its own, so the toolkit first looks for its settings
// folder here, under the home this test gives it.)
TEST_F(ToolkitFileDialog, KeepsNothingInTheUsersHome) {
    testing_support::TempDir home;
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string keptConfig = oldConfig ? oldConfig : "";
    setenv("HOME", home.path().c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");

    for (const bool withMachine : {true, false}) {
        SCOPED_TRACE(withMachine ? "with a machine" : "without one");
        testing_support::TempDir nowhere;
        if (!withMachine)
            setenv("ORVANE_PREFIX", (nowhere.path() / "none").c_str(), 1);
        WhenShown([](QFileDialog& dialog) {
            dialog.selectFile(QStringLiteral("system.conf"));
            static_cast<QDialog&>(dialog).accept();
        });
        EXPECT_TRUE(ShowFileOpen({"t", "Config file (*.conf) | *.conf", "system.conf", true}));
        if (!withMachine)
            setenv("ORVANE_PREFIX", machine_.path().c_str(), 1);
        std::vector<std::string> written;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path()))
            written.push_back(entry.path().string());
        EXPECT_EQ(written, std::vector<std::string>{});
    }

    setenv("HOME", oldHome.c_str(), 1);
    if (oldConfig)
        setenv("XDG_CONFIG_HOME", keptConfig.c_str(), 1);
}

// In a host folder whose name no Windows name can be ("CD:1", listed as "CD?1") the dialog starts
// there, and the chosen file's Windows path leads back to it. In a folder listed alike with
// another ("a:b" and "a*b") it still starts in the current folder, but the choice names neither.
TEST_F(ToolkitFileDialog, AChoiceInAFolderListedWithAQuestionMarkNamesThatFile) {
    namespace fs = std::filesystem;
    const fs::path c = machine_.driveC();
    for (const char* folder : {"CD:1", "a:b", "a*b"}) {
        fs::create_directories(c / folder);
        testing_support::WriteFile(c / folder / "system.conf", "[System]\r\n");
    }
    const struct {
        const char* folder;
        std::optional<std::string> chosen;
        bool leadsBack;
    } cases[] = {
        {"CD:1", "C:\\CD?1\\system.conf", true},
        {"a:b", "C:\\a?b\\system.conf", false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.folder);
        fs::current_path(c / k.folder);
        QString shownIn;
        WhenShown([&](QFileDialog& dialog) {
            shownIn = dialog.directory().absolutePath();
            dialog.selectFile(QStringLiteral("system.conf"));
            static_cast<QDialog&>(dialog).accept();
        });
        const auto chosen =
            ShowFileOpen({"t", "Config file (*.conf) | *.conf", "system.conf", true});
        std::error_code ec;
        EXPECT_TRUE(fs::equivalent(fs::path(shownIn.toStdString()), c / k.folder, ec))
            << shownIn.toStdString();
        EXPECT_EQ(chosen, k.chosen);
        ASSERT_TRUE(chosen);
        EXPECT_EQ(platform::FileExists(*chosen), k.leadsBack);
        if (k.leadsBack) {
            EXPECT_TRUE(
                fs::equivalent(platform::HostPath(*chosen), c / k.folder / "system.conf", ec));
        }
    }
}

TEST_F(ToolkitFileDialog, CancelledGivesNothing) {
    WhenShown([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_EQ(ShowFileOpen({"t", "Config file (*.conf) | *.conf", "system.conf", true}),
              std::nullopt);
}

}  // namespace
