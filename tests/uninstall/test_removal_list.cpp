// The removal list shipped on the media names exactly the files that the installation puts below
// the web server's root: the folders tavik_bin and tavik_conf go into the cgi folder, tavik_content
// into the document root and docs into its doc folder, and config.exe into the cgi folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>

#include "support/temp_dir.h"
#include "uninstall/removal.h"

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Every file below `folder`, as "\<target>\<relative path>" with backslashes.
void AddInstalled(const fs::path& folder, const std::string& target, std::set<std::string>& out) {
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        std::string relative = fs::relative(entry.path(), folder).string();
        std::replace(relative.begin(), relative.end(), '/', '\\');
        out.insert(Lower(target + "\\" + relative));
    }
}

TEST(ShippedRemovalList, NamesExactlyWhatTheInstallationPutsBelowTheWebServersRoot) {
    const std::string text =
        testing_support::ReadFile(fs::path(ORVANE_TEST_SOURCE_DIR) / "media" / "uninstall.lst");
    ASSERT_FALSE(text.empty());
    ASSERT_TRUE(text.ends_with("\r\n")) << "every line ends with carriage return and line feed";

    std::set<std::string> listed;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        const std::string line = text.substr(start, end - start);
        EXPECT_EQ(line.find('\n'), std::string::npos) << "a bare line feed in: " << line;
        EXPECT_TRUE(MayDelete("C:\\Apache\\cgi-bin", line)) << line;
        EXPECT_TRUE(listed.insert(Lower(line)).second) << "listed twice: " << line;
        start = end + 2;
    }
    EXPECT_LE(listed.size(), static_cast<std::size_t>(kRemovalPasses));

    const fs::path media = fs::path(ORVANE_TEST_BINARY_DIR) / "installation-media" / "tavikV2";
    std::set<std::string> installed;
    AddInstalled(media / "tavik_bin", "\\cgi-bin", installed);
    AddInstalled(media / "tavik_conf", "\\cgi-bin", installed);
    AddInstalled(media / "tavik_content", "\\htdocs", installed);
    AddInstalled(media / "docs", "\\htdocs\\doc", installed);
    installed.insert(Lower("\\cgi-bin\\config.exe"));

    EXPECT_EQ(listed, installed)
        << "media/uninstall.lst must name every file the installation puts below the web "
           "server's root, and nothing else";
}

}  // namespace
