#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/file_dialog.h"
#include "support/form_harness.h"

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
