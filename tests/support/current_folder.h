#pragma once
// Puts the process's current folder back, when the object ends, where it was when it began, so a
// test that moves it leaves no trace on the next one.
#include <filesystem>
#include <system_error>

namespace testing_support {

class CurrentFolderGuard {
public:
    CurrentFolderGuard() : saved_(std::filesystem::current_path()) {}
    ~CurrentFolderGuard() {
        std::error_code ec;
        std::filesystem::current_path(saved_, ec);
    }
    CurrentFolderGuard(const CurrentFolderGuard&) = delete;
    CurrentFolderGuard& operator=(const CurrentFolderGuard&) = delete;

private:
    std::filesystem::path saved_;
};

}  // namespace testing_support
