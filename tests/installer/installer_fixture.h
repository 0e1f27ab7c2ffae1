#pragma once
// What the installer's window tests share: a fresh machine, the installer's globals and command
// line reset, the process's current folder kept, and the offscreen form harness.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "installer/globals.h"
#include "support/form_harness.h"
#include "support/machine_prefix.h"

namespace testing_support {

class InstallerTest : public ::testing::Test {
protected:
    InstallerTest() {
        Globals() = {};
        SetCommandLine(std::string());
    }
    ~InstallerTest() override {
        std::error_code ec;
        std::filesystem::current_path(startDir_, ec);
        Globals() = {};
        SetCommandLine(std::string());
    }

    // Makes a host folder of drive C (and the folders above it).
    std::filesystem::path MakeFolder(const std::string& belowC) {
        const std::filesystem::path p = machine.driveC() / belowC;
        std::filesystem::create_directories(p);
        return p;
    }

    std::filesystem::path startDir_ = std::filesystem::current_path();
    ScopedMachine machine;
    FormHarness harness{"install"};
};

}  // namespace testing_support
