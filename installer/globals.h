#pragma once
// The installer's global state: seven values every page can see, from the program's start to its
// end, never saved.
#include <string>

struct InstallerGlobals {
    std::string WebRootDir;       // the web server's document root
    std::string CgiDir;           // the web server's cgi folder
    std::string StreamServerDir;  // the streaming server's folder (above its Bin)
    bool FilesCopied = false;     // a copy has run to its end without error
    std::string SourceDir;        // where the installation folders lie (the command line)
    std::string DbUser;           // the MySQL account of Step 3
    std::string DbPassword;
};

InstallerGlobals& Globals();

// The program's command line: the whole text after the program's name and the blank that follows
// it, neither split nor unquoted (on POSIX the arguments joined by single blanks). Kept at start.
void SetCommandLine(const std::string& text);
const std::string& CommandLine();
