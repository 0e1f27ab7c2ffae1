// stream-host: runs plug-in libraries of the streaming server from a script.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "host.h"
#include "platform/whole_file.h"

int main(int argc, char** argv) {
    // A file-size limit then fails a write instead of ending the program mid-way.
    platform::IgnoreFileSizeSignal();
    streamhost::HostOptions options;
    std::string workdir;
    std::string script = "-";
    // Options and the script may come in any order; a later script argument replaces an earlier
    // one.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the argument after the option, or ends the program with status 2 and the usage
        // text when there is none.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n%s", arg.c_str(), streamhost::kUsage);
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(streamhost::kUsage, stdout);
            return 0;
        } else if (arg == "--plugin") {
            // The path is made absolute now because --workdir changes the current folder below,
            // after all options are read.
            options.plugins.push_back(std::filesystem::absolute(value()).string());
        } else if (arg == "--workdir") {
            workdir = value();
        } else if (arg == "--bare-registry") {
            options.bareRegistry = true;
        } else if (arg == "--first-id") {
            const std::string text = value();
            char* end = nullptr;
            const unsigned long long id = std::strtoull(text.c_str(), &end, 10);
            // Rejects empty text, trailing characters, 0 and anything past 32 bits: "4294967296"
            // fails, "4294967295" passes.
            if (text.empty() || *end != '\0' || id == 0 || id > 0xFFFFFFFFull) {
                std::fprintf(stderr, "not a registry identifier: %s\n", text.c_str());
                return 2;
            }
            options.firstId = static_cast<std::uint32_t>(id);
        } else if (arg == "--null-context") {
            options.nullContext = true;
        } else if (arg == "--refuse") {
            rma::Guid iid{};
            const std::string text = value();
            if (!streamhost::ParseGuid(text, iid)) {
                std::fprintf(stderr, "not an interface identifier: %s\n", text.c_str());
                return 2;
            }
            options.refused.push_back(iid);
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            std::fprintf(stderr, "unknown option %s\n%s", arg.c_str(), streamhost::kUsage);
            return 2;
        } else {
            script = arg;
        }
    }

    std::ifstream scriptFile;
    // The script is opened before the chdir, so a relative script path is taken from the starting
    // folder.
    if (script != "-") {
        scriptFile.open(script);
        if (!scriptFile) {
            std::fprintf(stderr, "cannot read %s\n", script.c_str());
            return 2;
        }
    }
    if (!workdir.empty() && chdir(workdir.c_str()) != 0) {
        std::fprintf(stderr, "cannot enter %s: %s\n", workdir.c_str(), std::strerror(errno));
        return 2;
    }

    int status = 0;
    {
        streamhost::Host host(options, stderr);
        std::string error;
        if (!host.LoadPlugins(error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            status = 1;
        } else if (!host.RunScript(script == "-" ? std::cin : scriptFile)) {
            status = 2;
        }
        host.Shutdown();
    }
    std::fflush(stdout);
    return status;
}
