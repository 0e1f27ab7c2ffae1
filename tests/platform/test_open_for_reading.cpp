// Opening a file read by its name: only a regular file is opened, at once, whatever stands there.
#include "platform/open_for_reading.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/whole_file.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::WriteFile;

// What OpenForReading made of one name: the error, or the file's content read through the
// descriptor with blocking reads.
struct Opened {
    std::error_code error;
    std::string content;
    bool blocking = false;
};

Opened Open(const fs::path& file) {
    Opened opened;
    const int fd = platform::OpenForReading(file, opened.error);
    if (fd < 0)
        return opened;
    opened.blocking = (::fcntl(fd, F_GETFL) & O_NONBLOCK) == 0;
    char buffer[256];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        opened.content.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return opened;
}

TEST(OpenForReading, OpensRegularFilesOnlyAndNeverWaits) {
    TempDir dir;
    WriteFile(dir / "plain.txt", "plain text");
    fs::create_symlink(dir / "plain.txt", dir / "link.txt");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    fs::create_symlink(dir / "pipe", dir / "link-to-pipe");
    fs::create_directory(dir / "folder");
    // A socket file: opening one fails on its own.
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = dir / "sock";
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    const struct {
        const char* what;
        fs::path name;
        std::optional<std::string> content;  // nothing: refused with `error`
        std::errc error;
    } cases[] = {
        {"a regular file", dir / "plain.txt", "plain text", {}},
        {"a link to a regular file", dir / "link.txt", "plain text", {}},
        {"a pipe with no writer", dir / "pipe", std::nullopt, std::errc::invalid_argument},
        {"a link to that pipe", dir / "link-to-pipe", std::nullopt, std::errc::invalid_argument},
        {"a folder", dir / "folder", std::nullopt, std::errc::is_a_directory},
        {"an endless device", "/dev/zero", std::nullopt, std::errc::invalid_argument},
        {"a missing file", dir / "missing", std::nullopt, std::errc::no_such_file_or_directory},
        {"a socket", socketPath, std::nullopt, std::errc::no_such_device_or_address},
    };
    for (const auto& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const Opened opened = Open(c.name);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.what;
        if (c.content) {
            EXPECT_FALSE(opened.error) << c.what << ": " << opened.error.message();
            EXPECT_EQ(opened.content, *c.content) << c.what;
            EXPECT_TRUE(opened.blocking) << c.what;
        } else {
            EXPECT_EQ(opened.error, std::make_error_code(c.error))
                << c.what << ": " << opened.error.message();
        }
    }
    ::close(sock);
}

// The whole-file reader that settings files, hives and machine.ini go through: a pipe is a file
// that cannot be read, not an empty one, so no writer takes it for one.
TEST(OpenForReading, AWholeFileReadOfAPipeIsNoEmptyFile) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "system.conf").c_str(), 0600), 0);
    EXPECT_EQ(platform::ReadWholeFile(dir / "system.conf"), std::nullopt);
    EXPECT_EQ(platform::ReadWholeFile(dir / "missing"), std::string());
}

}  // namespace

TEST(OpenForReading, ACopyOfAPipeFailsAtOnceAndMakesNothing) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "config.exe").c_str(), 0600), 0);
    fs::create_directory(dir / "cgi-bin");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(
        platform::CopyWholeFile(dir / "config.exe", fs::path(dir / "cgi-bin") / "config.exe"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(fs::is_empty(dir / "cgi-bin"));
}
