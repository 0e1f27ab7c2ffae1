// machine: builds and inspects Windows machines for tests and the demo.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/paths.h"
#include "platform/whole_file.h"
#include "tools/machine/machine_tool.h"

namespace {

// Printed on standard error by Usage for an unknown command, a known command with the wrong number
// of words, or a bad registry root or DWORD.
constexpr const char* kUsage =
    "usage: machine [--prefix DIR] COMMAND\n"
    "  create                              make the machine (DIR, $ORVANE_PREFIX or the default)\n"
    "  reg set HKLM|HKCU KEY NAME VALUE    set a string value\n"
    "  reg set-dword HKLM|HKCU KEY NAME N  set a DWORD value\n"
    "  reg get HKLM|HKCU KEY NAME          print a value\n"
    "  stage-apache [SERVERROOT [VERSION]] registry key and ServerRoot\\htdocs, \\cgi-bin\n"
    "  stage-streaming-server [FOLDER]     FOLDER\\Bin\\rmserver.exe\n"
    "  map-drive LETTER HOSTFOLDER         add or move a drive\n"
    "  map-service NAME HOSTCOMMAND        what `net start|stop NAME` runs\n"
    "  path WINDOWSPATH                    print the host path of a Windows path\n";

// Status 1 marks an operation that was tried and failed; Usage's status 2 marks a command line it
// could not accept.
int Fail(const platform::Error& err) {
    std::cerr << "machine: " << err.description << " (" << err.number << ")\n";
    return 1;
}

int Usage() {
    std::cerr << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // A file-size limit then fails a write instead of ending the program mid-way.
    platform::IgnoreFileSizeSignal();
    // Drops the program's own name, so args[0] is the first word the user typed.
    std::vector<std::string> args(argv + 1, argv + argc);
    // --prefix is recognised only as the first two words. It overwrites ORVANE_PREFIX so that
    // PrefixDir and every platform call after it see DIR. For example, `machine --prefix /tmp/m
    // create` leaves args as {"create"}.
    if (args.size() >= 2 && args[0] == "--prefix") {
        ::setenv("ORVANE_PREFIX", args[1].c_str(), 1);
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty())
        return Usage();
    const std::string& command = args[0];

    // create is checked before the IsMachine test because it is the only command that makes a
    // machine. On success it prints the prefix it used.
    if (command == "create" && args.size() == 1) {
        const platform::Error err = machine_tool::Create(platform::PrefixDir());
        if (err)
            return Fail(err);
        std::cout << platform::PrefixDir().string() << "\n";
        return 0;
    }
    // Every other command works on a machine that exists; none of them makes one.
    if (!platform::IsMachine(platform::PrefixDir())) {
        std::cerr << "machine: " << platform::PrefixDir().string()
                  << " is not a machine; make it with `machine create`\n";
        return 1;
    }
    // At least five words are needed: "reg", the verb, the root, KEY and NAME. The root is parsed
    // before the verb, so a bad root gives the usage text whatever the verb.
    if (command == "reg" && args.size() >= 5) {
        const auto root = machine_tool::RootByName(args[2]);
        if (!root)
            return Usage();
        if (args[1] == "get" && args.size() == 5) {
            const auto value = machine_tool::GetValue(*root, args[3], args[4]);
            if (!value) {
                std::cerr << "machine: no such value\n";
                return 1;
            }
            std::cout << *value << "\n";
            return 0;
        }
        if (args[1] == "set" && args.size() == 6) {
            const platform::Error err = machine_tool::SetString(*root, args[3], args[4], args[5]);
            return err ? Fail(err) : 0;
        }
        if (args[1] == "set-dword" && args.size() == 6) {
            char* end = nullptr;
            // Base 0 accepts decimal, 0x hexadecimal and leading-0 octal, so "0x10" gives 16 and
            // "010" gives 8. No digits, trailing characters or a value above 32 bits give the
            // usage text.
            const unsigned long n = std::strtoul(args[5].c_str(), &end, 0);
            if (end == args[5].c_str() || *end != '\0' || n > 0xFFFFFFFFul)
                return Usage();
            const platform::Error err =
                machine_tool::SetDword(*root, args[3], args[4], static_cast<std::uint32_t>(n));
            return err ? Fail(err) : 0;
        }
        return Usage();
    }
    // Both words are optional and positional: a missing one takes its default, and giving VERSION
    // requires giving SERVERROOT.
    if (command == "stage-apache" && args.size() <= 3) {
        const platform::Error err = machine_tool::StageApache(
            args.size() > 1 ? args[1] : machine_tool::kDefaultServerRoot,
            args.size() > 2 ? args[2] : machine_tool::kDefaultApacheVersion);
        return err ? Fail(err) : 0;
    }
    if (command == "stage-streaming-server" && args.size() <= 2) {
        const platform::Error err = machine_tool::StageStreamingServer(
            args.size() > 1 ? args[1] : machine_tool::kDefaultStreamingServer);
        return err ? Fail(err) : 0;
    }
    // LETTER must be exactly one character; only that character is passed on.
    if (command == "map-drive" && args.size() == 3 && args[1].size() == 1) {
        const platform::Error err = platform::MapDrive(args[1][0], args[2]);
        return err ? Fail(err) : 0;
    }
    if (command == "map-service" && args.size() == 3) {
        const platform::Error err = platform::MapService(args[1], args[2]);
        return err ? Fail(err) : 0;
    }
    if (command == "path" && args.size() == 2) {
        std::cout << platform::HostPath(args[1]).string() << "\n";
        return 0;
    }
    return Usage();
}
