// Prints one per-user setting of the current machine: read_setting <application> <section> <key>.
// The copy tests run it as a process of its own, as the uninstaller would read the value.
#include <cstdio>

#include "platform/settings.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: read_setting <application> <section> <key>\n");
        return 2;
    }
    std::printf("%s", platform::GetSetting(argv[1], argv[2], argv[3], "<none>").c_str());
    return 0;
}
