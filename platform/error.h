#pragma once
// The error that a platform operation reports: a number, the object that raised it and a text a
// user can read, as the window programs show them in their error boxes.
#include <string>

namespace platform {

struct Error {
    long number = 0;     // 0: no error
    std::string source;  // the platform object that raised it, e.g. "Scripting.FileSystemObject"
    std::string description;  // e.g. "Path not found"

    explicit operator bool() const { return number != 0; }
};

// The platform's run-time error numbers that this layer raises.
enum ErrorNumber : long {
    kInvalidArgument = 5,  // "Invalid procedure call or argument"
    kOverflow = 6,
    kFileNotFound = 53,
    kFileAlreadyExists = 58,
    kDiskFull = 61,
    kDeviceUnavailable = 68,
    kPermissionDenied = 70,
    kPathFileAccessError = 75,
    kPathNotFound = 76,
};

// The error `number` with its standard description, raised by `source`.
Error MakeError(long number, const std::string& source);

// The description that belongs to `number` ("Path not found" for 76).
std::string ErrorDescription(long number);

}  // namespace platform
