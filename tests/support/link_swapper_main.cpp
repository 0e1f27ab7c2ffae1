// link_swapper NAME TARGET SECONDS: turns NAME into a symbolic link to TARGET and back into
// nothing, as fast as it can, for SECONDS or until it is ended. A local user who may write the
// folder of NAME could do the same while a privileged program writes there.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: link_swapper NAME TARGET SECONDS\n", stderr);
        return 2;
    }
    const char* name = argv[1];
    const char* target = argv[2];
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
