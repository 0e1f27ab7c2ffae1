#pragma once
// What the installer's window tests share: a fresh machine, the installer's globals and command
// line reset, the process's current folder kept, and the offscreen form harness.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "installer/globals.h"
#include "support/current_folder.h"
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
        Globals() = {};
        SetCommandLine(std::string());
    }

    // Makes a host folder of drive C (and the folders above it).
    std::filesystem::path MakeFolder(const std::string& belowC) {
        const std::filesystem::path p = machine.driveC() / belowC;
        std::filesystem::create_directories(p);
        return p;
    }

    ScopedMachine machine;
    FormHarness harness{"install"};
    // Last, so the current folder is back before the harness and the machine go.
    CurrentFolderGuard currentFolder;
};

}  // namespace testing_support
