#pragma once
// A fresh Windows machine for one test: a TempDir, made a machine, that ORVANE_PREFIX points at
// while the object lives.
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/machine.h"

#include "support/temp_dir.h"

namespace testing_support {

class ScopedMachine {
public:
    ScopedMachine() {
        if (const char* old = std::getenv("ORVANE_PREFIX"))
            previous_ = old;
        ::setenv("ORVANE_PREFIX", dir_.path().c_str(), 1);
        if (const platform::Error err = platform::CreateMachine(dir_.path()))
            throw std::runtime_error("no test machine: " + err.description);
    }
    ~ScopedMachine() {
        if (previous_) {
            ::setenv("ORVANE_PREFIX", previous_->c_str(), 1);
        } else {
            ::unsetenv("ORVANE_PREFIX");
        }
    }
    ScopedMachine(const ScopedMachine&) = delete;
    ScopedMachine& operator=(const ScopedMachine&) = delete;

    // The prefix folder.
    const std::filesystem::path& path() const { return dir_.path(); }
    // The host folder of drive C.
    std::filesystem::path driveC() const { return dir_.path() / "drive_c"; }

private:
    TempDir dir_;
    std::optional<std::string> previous_;
};

}  // namespace testing_support
