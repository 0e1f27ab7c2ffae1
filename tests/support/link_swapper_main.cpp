// link_swapper NAME TARGET SECONDS [file]: turns NAME into a symbolic link to TARGET and back into
// nothing (with "file": into a file of its own, so that the name is always there), as fast as it
// can, for SECONDS or until it is ended. A local user who may write the folder of NAME could do
// the same while a privileged program works there.
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fputs("usage: link_swapper NAME TARGET SECONDS [file]\n", stderr);
        return 2;
    }
    const char* name = argv[1];
    const char* target = argv[2];
    const std::string link = std::string(name) + ".swap-link",
                      file = std::string(name) + ".swap-file";
    if (argc == 5) {
        // Each change replaces the name at once (a rename), so it is never missing.
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[3]));
        while (std::chrono::steady_clock::now() < end) {
            for (int i = 0; i < 256; ++i) {
                if (::symlink(target, link.c_str()) == 0)
                    ::rename(link.c_str(), name);
                const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (fd >= 0) {
                    ::close(fd);
                    ::rename(file.c_str(), name);
                }
            }
        }
        return 0;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[3]));
    long swaps = 0;
    while (std::chrono::steady_clock::now() < end) {
        for (int i = 0; i < 256; ++i) {
            if (::symlink(target, name) == 0)
                ++swaps;
            // Whatever holds the name now (the link, or the file a writer put there) goes.
            ::unlink(name);
        }
    }
    std::printf("%ld\n", swaps);
    return 0;
}
