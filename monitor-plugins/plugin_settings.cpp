/*
 * Reads the settings file through a descriptor in 4096-byte blocks and hands every byte to a
 * WordScan, which splits the text into at most four words and keeps the white space between them.
 * Reading stops at the end of the file, at a read error, at the byte limit, or as soon as the scan
 * refuses a byte. The scan's Result then gives the settings or the problem, and
 * SettingsProblemLine turns a problem into its error line.
 */
#include "plugin_settings.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>
#include <system_error>

#include "common/qmconfig.h"
#include "platform/open_for_reading.h"

namespace monitor {

namespace {

bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The words of the file as they are read, byte by byte, with the white space that stands before
// the first word and between the words, as far as it tells the empty-user line apart.
class WordScan {
public:
    // Takes the next byte; false once the fourth word has ended or a word is too long.
    bool Take(char c) {
        if (IsWhiteSpace(c)) {
            if (inWord_) {
                inWord_ = false;
                // Ending the fourth word stops the scan, so nothing after it is ever read.
                if (count_ == words_.size())
                    return false;
            }
            // Before the first word only the fact that white space came first matters; after a
            // word at most three bytes of its gap are kept, which is enough to tell one blank from
            // two.
            if (count_ == 0) {
                leading_ = true;
            } else if (gaps_[count_ - 1].size() < 3) {
                gaps_[count_ - 1] += c;
            }
            return true;
        }
        if (!inWord_) {
            inWord_ = true;
            ++count_;
        }
        std::string& word = words_[count_ - 1];
        word += c;
        // A word one byte over the limit is refused at once, so the rest of the file is not read.
        if (word.size() > kQmConfigWordMax) {
            tooLong_ = true;
            return false;
        }
        return true;
    }

    SettingsRead Result() const {
        if (tooLong_)
            return {std::nullopt, SettingsProblem::kWordTooLong};
        // Three words with no leading white space, a gap of exactly one blank and then exactly
        // two, as in "h d  p", give kNoUser. "h d p" or "h d\n  p" (gap "\n  ") is read normally,
        // with p as the user and an empty password.
        if (count_ == 3 && !leading_ && gaps_[0] == " " && gaps_[1] == "  ")
            return {std::nullopt, SettingsProblem::kNoUser};
        // Words the file did not hold stay empty strings.
        return {PluginSettings{words_[0], words_[1], words_[2], words_[3]}, SettingsProblem::kNone};
    }

private:
    std::array<std::string, 4> words_;
    std::array<std::string, 4> gaps_;  // the white space after each word, up to three bytes
    std::size_t count_ = 0;            // words begun
    bool inWord_ = false;
    bool leading_ = false;
    bool tooLong_ = false;
};

}  // namespace

SettingsRead ReadPluginSettings(const std::filesystem::path& file) {
    std::error_code error;
    const int fd = platform::OpenForReading(file, error);
    if (fd < 0)
        return {std::nullopt, SettingsProblem::kCannotRead};

    WordScan scan;
    std::array<char, 4096> buffer;
    std::size_t total = 0;
    bool more = true;
    bool ended = false;
    while (more && !ended) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        // An interrupted read is retried without counting as a failure.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            return {std::nullopt, SettingsProblem::kCannotRead};
        }
        // A zero-byte read marks the end: the inner loop does nothing and the outer loop stops.
        ended = got == 0;
        for (ssize_t i = 0; i < got && more; ++i) {
            // The limit is checked before the byte is scanned, so the byte that would exceed it is
            // never scanned.
            if (++total > kSettingsReadLimit) {
                ::close(fd);
                return {std::nullopt, SettingsProblem::kTooLong};
            }
            more = scan.Take(buffer[static_cast<std::size_t>(i)]);
        }
    }
    ::close(fd);
    return scan.Result();
}

std::string SettingsProblemLine(SettingsProblem problem) {
    // Only the fixed file name goes into the line, never a word that was read.
    const std::string file = kSettingsFileName;
    switch (problem) {
        case SettingsProblem::kNone:
            return {};
        case SettingsProblem::kCannotRead:
            return "Cannot read settings file " + file + "\n";
        case SettingsProblem::kNoUser:
            return "Settings file " + file + " names no database user\n";
        case SettingsProblem::kWordTooLong:
            return "Settings file " + file + " holds a word of more than " +
                   std::to_string(kQmConfigWordMax) + " characters\n";
        case SettingsProblem::kTooLong:
            return "Settings file " + file + " is longer than " +
                   std::to_string(kSettingsReadLimit) + " bytes\n";
    }
    // Reached only for a value that is none of the enumerators.
    return {};
}

}  // namespace monitor
