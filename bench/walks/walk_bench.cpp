// walk_bench search FOLDER NAME   SearchDirs(FOLDER, NAME) on the machine $ORVANE_PREFIX names;
//                                 prints the hit path, or nothing found
// walk_bench copy SOURCE DEST     platform::CopyFolder(SOURCE, DEST); prints the error, if any
#include <cstdio>
#include <string>

#include "installer/search_dirs.h"
#include "platform/files.h"

int main(int argc, char** argv) {
    const std::string command = argc == 4 ? argv[1] : "";
    if (command == "search") {
        std::string hit;
        if (!SearchDirs(argv[2], argv[3], hit)) {
            std::puts("not found");
            return 1;
        }
        std::puts(hit.c_str());
        return 0;
    }
    if (command == "copy") {
        if (platform::Error error = platform::CopyFolder(argv[2], argv[3])) {
            std::printf("%ld %s\n", error.number, error.description.c_str());
            return 1;
        }
        return 0;
    }
    std::fputs("usage: walk_bench search FOLDER NAME | copy SOURCE DEST\n", stderr);
    return 2;
}
