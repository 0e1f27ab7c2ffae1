// A local user who may write a copy's destination folder swaps a destination name between nothing
// and a link to a file outside as fast as it can while the copy runs: the rule is decided on the
// file the copy opens, so the swap can make a copy fail, never write the file outside.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "platform/files.h"
#include "support/link_swapper.h"
#include "support/machine_prefix.h"

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::WriteFile;

namespace {

constexpr uid_t kNobody = 65534;

TEST(SwappedLinks, AFolderCopyNeverWritesThroughALinkSwappedIn) {
    testing_support::ScopedMachine machine;
    const fs::path top = machine.driveC() / "swap";
    const fs::path source = top / "media", destination = top / "cgi-bin";
    const fs::path outside = top / "outside" / "target";
    fs::create_directories(source);
    fs::create_directories(outside.parent_path());
    fs::create_directories(destination);
    WriteFile(source / "config.exe", "the program");
    WriteFile(outside, "root's own");
    fs::permissions(outside.parent_path(), fs::perms(0755));
    ASSERT_TRUE(testing_support::GiveFolderTo(destination, machine.path(), kNobody));

    testing_support::LinkSwapper swapper(destination / "config.exe", outside, kNobody);
    ASSERT_TRUE(swapper.SeenAtWork());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int copies = 0;
    for (; copies < 1500 && std::chrono::steady_clock::now() < deadline; ++copies) {
        // A copy may fail when it meets the link; that is all the swap may do.
        platform::CopyFolder(source.string(), destination.string());
        ASSERT_EQ(ReadFile(outside), "root's own") << "written through after " << copies;
    }
    EXPECT_GE(copies, 100) << "too few copies to have met the swaps";
}

}  // namespace
