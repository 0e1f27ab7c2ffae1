// rmscan: one RealMedia file's headers into its row of a media table (see scanner.h).
#include <string>
#include <vector>

#include "platform/whole_file.h"
#include "rmscan/scanner.h"

int main(int argc, char** argv) {
    // A file-size limit then fails a write instead of ending the program mid-way.
    platform::IgnoreFileSizeSignal();
    // The program works on copies, so the password can be overwritten where the process list
    // shows it, as the MySQL client itself does.
    const std::vector<std::string> arguments(argv, argv + argc);
    rmscan::HidePassword(argc, argv);
    std::vector<const char*> copies;
    for (const std::string& argument : arguments)
        copies.push_back(argument.c_str());
    return rmscan::Main(argc, copies.data());
}
