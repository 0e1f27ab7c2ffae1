#pragma once
// The registry of the machine prefix: two hives, the local machine and the current user, each a
// text file in <prefix>/registry. Keys and value names ignore case; sub-keys enumerate in the
// order of their names. The functions have the shape and the result codes of their Windows
// namesakes, so code written against the Windows calls reads the same here.
#include <cstdint>
#include <string>

namespace platform {

struct RegKeyHandle;
using HKEY = RegKeyHandle*;

extern HKEY const HKEY_LOCAL_MACHINE;
extern HKEY const HKEY_CURRENT_USER;

// Result codes.
constexpr long ERROR_SUCCESS = 0;
constexpr long ERROR_FILE_NOT_FOUND = 2;
constexpr long ERROR_ACCESS_DENIED = 5;
constexpr long ERROR_INVALID_HANDLE = 6;
constexpr long ERROR_MORE_DATA = 234;
constexpr long ERROR_NO_MORE_ITEMS = 259;

// Value types.
constexpr unsigned long REG_NONE = 0;
constexpr unsigned long REG_SZ = 1;
constexpr unsigned long REG_EXPAND_SZ = 2;
constexpr unsigned long REG_BINARY = 3;
constexpr unsigned long REG_DWORD = 4;

// Opens the existing key `subKey` ("A\B\C"; empty "\" parts are ignored) below `root`.
// On failure `*result` is null and the code is ERROR_FILE_NOT_FOUND.
long RegOpenKeyEx(HKEY root, const std::string& subKey, HKEY* result);

// Opens `subKey`, creating it and every key above it that is missing.
long RegCreateKeyEx(HKEY root, const std::string& subKey, HKEY* result);

// The name of sub-key number `index` into `name` (at most size - 1 characters and a NUL).
// ERROR_NO_MORE_ITEMS past the last; ERROR_MORE_DATA when the name does not fit.
long RegEnumKey(HKEY key, unsigned long index, char* name, unsigned long size);

// Queries value `valueName` ("" for the key's default value). With `data` null it gives only
// the type and the size in bytes (a string's size counts its NUL). With `data`, `*size` is the
// buffer's size on entry; too small gives ERROR_MORE_DATA and the size needed.
long RegQueryValueEx(HKEY key, const std::string& valueName, unsigned long* type,
                     unsigned char* data, unsigned long* size);

// Sets the value to `size` bytes of `data` with `type`.
long RegSetValueEx(HKEY key, const std::string& valueName, unsigned long type,
                   const unsigned char* data, unsigned long size);

long RegDeleteValue(HKEY key, const std::string& valueName);

// Closes a key that RegOpenKeyEx or RegCreateKeyEx gave; the roots and null are left alone.
long RegCloseKey(HKEY key);

// Creates the key when needed and sets a string value (stored with its NUL) or a DWORD value.
long RegSetString(HKEY root, const std::string& subKey, const std::string& valueName,
                  const std::string& value);
long RegSetDword(HKEY root, const std::string& subKey, const std::string& valueName,
                 std::uint32_t value);

namespace detail {
enum class Hive { LocalMachine, CurrentUser };
// Sets a value in a hive of the machine at `prefix`, for building a machine before it is current.
long SetValueIn(const std::string& prefix, Hive hive, const std::string& subKey,
                const std::string& valueName, unsigned long type, const std::string& data);
}  // namespace detail

}  // namespace platform
