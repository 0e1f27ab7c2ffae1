/*
 * Maps the run-time error numbers of error.h to the platform's standard descriptions, and
 * MakeError builds an Error from a number and its source, taking the description from that number.
 */
#include "platform/error.h"

namespace platform {

std::string ErrorDescription(long number) {
    switch (number) {
        case kInvalidArgument:
            return "Invalid procedure call or argument";
        case kOverflow:
            return "Overflow";
        case kFileNotFound:
            return "File not found";
        case kFileAlreadyExists:
            return "File already exists";
        case kDiskFull:
            return "Disk full";
        case kDeviceUnavailable:
            return "Device unavailable";
        case kPermissionDenied:
            return "Permission denied";
        case kPathFileAccessError:
            return "Path/File access error";
        case kPathNotFound:
            return "Path not found";
        default:
            // Every other number, 0 included, gets a generic text with the number, such as
            // "Unexpected error 7".
            return "Unexpected error " + std::to_string(number);
    }
}

Error MakeError(long number, const std::string& source) {
    // The description always comes from the number, so a caller cannot pair a number with the
    // wrong text.
    return Error{number, source, ErrorDescription(number)};
}

}  // namespace platform
