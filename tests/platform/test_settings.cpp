// The per-user program-settings store, shared by the programs of one user.
#include "platform/settings.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/registry.h"
#include "support/machine_prefix.h"

using testing_support::ScopedMachine;

namespace {

// Runs `body` in a child process and waits for it; true when it exited with 0.
template <typename Body>
bool InOtherProcess(Body body) {
    // The child ends with _exit so it runs no atexit handlers and flushes no stdio buffers copied
    // from the parent. Its exit status is 0 when body returns true and 1 when it returns false.
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body() ? 0 : 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The reads spell application, section and key in other letter cases than the save, so the store
// is expected to match names without regard to case.
TEST(Settings, WrittenByOneProcessAreReadByAnother) {
    ScopedMachine machine;
    ASSERT_TRUE(InOtherProcess([] {
        // SaveSetting gives an error that tests false on success, so the child returns true only
        // when the save reported none.
        return !platform::SaveSetting("TAVIK", "Uninstall", "webcgi",
                                      "C:\\Program Files\\Apache Group\\Apache\\cgi-bin");
    }));
    EXPECT_EQ(platform::GetSetting("tavik", "UNINSTALL", "WebCgi"),
              "C:\\Program Files\\Apache Group\\Apache\\cgi-bin");

    // The second save, from the parent, replaces the first value, and a fresh child must read the
    // new one, so the store is shared in both directions between processes.
    ASSERT_FALSE(platform::SaveSetting("TAVIK", "Uninstall", "webcgi", "C:\\Apache\\cgi-bin"));
    EXPECT_TRUE(InOtherProcess([] {
        return platform::GetSetting("TAVIK", "Uninstall", "webcgi") == "C:\\Apache\\cgi-bin";
    }));
}

struct ReadCase {
    const char* name;
    const char* application;
    const char* section;
    const char* key;
    const char* defaultValue;
    const char* expected;
};

class SettingsRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(SettingsRead, GivesTheValueOrTheDefault) {
    ScopedMachine machine;
    // Three stored values back the cases: a string, an empty string, and a DWORD written straight
    // into the key that SettingsKeyPath names for the same application and section.
    ASSERT_FALSE(platform::SaveSetting("TAVIK", "Uninstall", "webroot", "C:\\Apache\\htdocs"));
    ASSERT_FALSE(platform::SaveSetting("TAVIK", "Uninstall", "empty", ""));
    ASSERT_EQ(platform::RegSetDword(platform::HKEY_CURRENT_USER,
                                    platform::SettingsKeyPath("TAVIK", "Uninstall"), "number", 7),
              platform::ERROR_SUCCESS);
    EXPECT_EQ(platform::GetSetting(GetParam().application, GetParam().section, GetParam().key,
                                   GetParam().defaultValue),
              GetParam().expected);
}

// An empty stored value comes back empty rather than as the default. A missing key, section or
// application, or a value that is not a string, gives the default, so with an empty default a
// missing key reads as empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsRead,
    ::testing::Values(ReadCase{"value", "TAVIK", "Uninstall", "webroot", "d", "C:\\Apache\\htdocs"},
                      ReadCase{"empty_value", "TAVIK", "Uninstall", "empty", "d", ""},
                      ReadCase{"missing_key", "TAVIK", "Uninstall", "webcgi", "", ""},
                      ReadCase{"missing_key_default", "TAVIK", "Uninstall", "webcgi", "d", "d"},
                      ReadCase{"missing_section", "TAVIK", "Other", "webroot", "d", "d"},
                      ReadCase{"missing_application", "Other", "Uninstall", "webroot", "d", "d"},
                      ReadCase{"not_a_string", "TAVIK", "Uninstall", "number", "d", "d"}),
    [](const auto& info) { return std::string(info.param.name); });

// Six child processes each save 25 keys of their own to one section at the same time. The parent
// then reads all 150, so a save that dropped another writer's key shows up as a mismatch.
TEST(Settings, ProgramsWritingAtOnceLoseNothing) {
    ScopedMachine machine;
    constexpr int kWriters = 6;
    constexpr int kKeys = 25;
    pid_t pids[kWriters];
    for (int w = 0; w < kWriters; ++w) {
        pids[w] = ::fork();
        if (pids[w] == 0) {
            bool ok = true;
            for (int k = 0; k < kKeys; ++k) {
                const std::string key = "k" + std::to_string(w) + "_" + std::to_string(k);
                // The call comes before && ok so every key is still saved after one fails; a value
                // such as k3_12=v names its own key.
                ok = !platform::SaveSetting("App", "S", key, key + "=v") && ok;
            }
            ::_exit(ok ? 0 : 1);
        }
    }
    for (pid_t pid : pids) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int w = 0; w < kWriters; ++w) {
        for (int k = 0; k < kKeys; ++k) {
            const std::string key = "k" + std::to_string(w) + "_" + std::to_string(k);
            EXPECT_EQ(platform::GetSetting("App", "S", key), key + "=v");
        }
    }
}

// An empty application, section or key is refused with kInvalidArgument, and so is an application
// name holding a backslash.
TEST(Settings, NamelessPlacesAreRefused) {
    ScopedMachine machine;
    EXPECT_EQ(platform::SaveSetting("", "Uninstall", "webcgi", "x").number,
              platform::kInvalidArgument);
    EXPECT_EQ(platform::SaveSetting("TAVIK", "", "webcgi", "x").number, platform::kInvalidArgument);
    EXPECT_EQ(platform::SaveSetting("TAVIK", "Uninstall", "", "x").number,
              platform::kInvalidArgument);
    EXPECT_EQ(platform::SaveSetting("A\\B", "Uninstall", "k", "x").number,
              platform::kInvalidArgument);
}

}  // namespace
