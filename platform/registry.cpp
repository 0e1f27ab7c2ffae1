/*
 * Keeps a registry in two text files, one per hive, read and written whole. Each call turns a
 * handle into a hive and a key path, then reads the hive file and parses it, reusing the last
 * parse while the file's text is unchanged. Reads look the path up in that shared, read-only
 * parse. Writes go through Modify, which takes the file lock, changes a private copy of the hive
 * and saves the whole file. Handles carry only hive and path, so a handle sees changes made after
 * it was opened.
 */
#include "platform/registry.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/lock_file.h"
#include "platform/prefix.h"
#include "platform/whole_file.h"

namespace platform {

// Holds no key data: every call looks `path` up again in the hive file as it is then.
struct RegKeyHandle {
    detail::Hive hive;
    std::string path;  // as spelt when the key was made, "" for the root
    // True only for the two roots, which RegCloseKey must not delete.
    bool predefined;
};

namespace {

namespace fs = std::filesystem;
using detail::Hive;

// The roots have an empty path, so JoinKey gives a sub-key's path unchanged.
RegKeyHandle localMachine{Hive::LocalMachine, "", true};
RegKeyHandle currentUser{Hive::CurrentUser, "", true};

// Folds byte by byte, so the result has the length of the input; RegEnumKey relies on this.
std::string Upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// "\A\\B\" -> "A\B": empty parts are dropped, as the platform does.
std::string NormalKeyPath(const std::string& path) {
    // Example: "\A\\B\" has the parts "", "A", "", "B" and ""; only "A" and "B" are kept. An empty
    // or all-backslash path gives "".
    std::string out;
    std::size_t pos = 0;
    // Loops while pos <= size so a last part after the final backslash is still taken; pos = size
    // + 1 ends it.
    while (pos <= path.size()) {
        std::size_t end = path.find('\\', pos);
        if (end == std::string::npos)
            end = path.size();
        if (end > pos) {
            if (!out.empty())
                out += '\\';
            out.append(path, pos, end - pos);
        }
        pos = end + 1;
    }
    return out;
}

std::string JoinKey(const std::string& a, const std::string& b) {
    // An empty side gives the other side as it is, so root "" and "A" give "A" and not "\A".
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    return a + "\\" + b;
}

struct Value {
    std::string name;
    unsigned long type = REG_NONE;
    // Raw bytes, NULs included, exactly as stored; a string keeps its closing NUL here.
    std::string data;
};

struct Key {
    std::string path;  // as first spelt
    std::vector<Value> values;
};

// A whole hive, keyed by the upper-case path so that lookups ignore case and sub-keys come out
// in the order of their names.
struct Hive_ {
    // The "" entry is the root. Map order puts a parent before its sub-keys and the sub-keys in
    // name order.
    std::map<std::string, Key> keys;

    Key* Find(const std::string& path) {
        auto it = keys.find(Upper(path));
        return it == keys.end() ? nullptr : &it->second;
    }
    const Key* Find(const std::string& path) const {
        auto it = keys.find(Upper(path));
        return it == keys.end() ? nullptr : &it->second;
    }
    // Makes every prefix of `path` in turn: "A\B" makes "A", then "A\B". A key that exists keeps
    // its first spelling, so creating "a\b" after "A\B" returns "A\B". Callers pass paths without
    // empty parts.
    Key& Create(const std::string& path) {
        std::string sofar;
        Key* key = &keys[""];
        std::size_t pos = 0;
        while (pos < path.size()) {
            std::size_t end = path.find('\\', pos);
            if (end == std::string::npos)
                end = path.size();
            sofar = JoinKey(sofar, path.substr(pos, end - pos));
            key = &keys[Upper(sofar)];
            if (key->path.empty())
                key->path = sofar;
            pos = end + 1;
        }
        return *key;
    }
};

// Names, paths and data are written with bytes that would break a line percent-escaped.
std::string Escape(const std::string& s) {
    // Example: '=' (0x3D) becomes "%3D" and a line feed becomes "%0A". '=' is escaped because the
    // parser splits at the first '=', and '[' and ']' because they mark headers.
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7f || c == '%' || c == '=' || c == '[' || c == ']') {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    // -1 marks a byte that is not hex, so Unescape keeps the '%' and what follows as they are.
    return -1;
}

std::string Unescape(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A '%' needs two hex digits after it; otherwise it is copied as a plain character.
        const int hi = s[i] == '%' && i + 2 < s.size() ? HexDigit(s[i + 1]) : -1;
        const int lo = hi >= 0 ? HexDigit(s[i + 2]) : -1;
        if (lo >= 0) {
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

fs::path HiveFile(const fs::path& prefix, Hive hive) {
    return prefix / "registry" / (hive == Hive::LocalMachine ? "HKLM.hive" : "HKCU.hive");
}

// Header lines "[path]" choose the key that later lines add values to. Value lines read
// "name=type:data". Lines before the first header, and lines without an '=' or without a ':' after
// it, are skipped. The root is always present.
Hive_ Parse(const std::string& content) {
    Hive_ hive;
    hive.keys[""];
    std::istringstream in(content);
    std::string line;
    Key* current = nullptr;
    while (std::getline(in, line)) {
        // CR LF files read like LF files.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            current = &hive.Create(Unescape(std::string_view(line).substr(1, line.size() - 2)));
            continue;
        }
        const auto eq = line.find('=');
        // The ':' is looked for only after the '=', so the decimal type ends at it. A type that is
        // not a number reads as 0 through strtoul.
        const auto colon = line.find(':', eq == std::string::npos ? 0 : eq);
        if (current == nullptr || eq == std::string::npos || colon == std::string::npos)
            continue;
        Value v;
        v.name = Unescape(std::string_view(line).substr(0, eq));
        v.type = std::strtoul(line.substr(eq + 1, colon - eq - 1).c_str(), nullptr, 10);
        v.data = Unescape(std::string_view(line).substr(colon + 1));
        current->values.push_back(std::move(v));
    }
    return hive;
}

// The parsed hive, parsed again only when the file's text has changed: reading a small file is
// cheap, parsing it for every call is not, and comparing the text also sees changes made by
// other programs within the file system's time resolution.
std::shared_ptr<const Hive_> Parsed(const fs::path& file, std::string content) {
    // Each entry keeps the text it was parsed from, so that it can be compared with the next read.
    struct Cached {
        std::string content;
        std::shared_ptr<const Hive_> hive;
    };
    // Static and shared by every thread, so the mutex guards the cache.
    static std::mutex mutex;
    static std::map<std::string, Cached> cache;
    std::lock_guard<std::mutex> lock(mutex);
    Cached& entry = cache[file.string()];
    if (!entry.hive || entry.content != content) {
        // Callers hold a shared_ptr, so a hive that is replaced here stays valid for a caller
        // still using it.
        entry.hive = std::make_shared<const Hive_>(Parse(content));
        entry.content = std::move(content);
    }
    return entry.hive;
}

// A hive that cannot be read reads as an empty one.
std::shared_ptr<const Hive_> Shared(const fs::path& file) {
    // A missing or unreadable file reads as "", which parses to a hive that holds only the root.
    return Parsed(file, ReadWholeFile(file).value_or(std::string()));
}

bool Save(const fs::path& file, const Hive_& hive) {
    std::ostringstream out;
    out << "; registry hive: [key path], then name=type:data with %XX for special bytes\n";
    for (const auto& [upper, key] : hive.keys) {
        // The root is written only when it has values. Keys without values still get a header, so
        // they last.
        if (upper.empty() && key.values.empty())
            continue;
        out << '[' << Escape(key.path) << "]\n";
        for (const Value& v : key.values) {
            out << Escape(v.name) << '=' << v.type << ':' << Escape(v.data) << '\n';
        }
    }
    // Success here is WriteWholeFile giving a false or zero result.
    return !WriteWholeFile(file, out.str());
}

template <typename Change>
long Modify(const fs::path& prefix, Hive which, Change change) {
    const fs::path file = HiveFile(prefix, which);
    // Locked for the whole read-change-write, so that two programs writing at once do not lose
    // each other's values. The machine's registry folder must exist: a write never makes a
    // machine.
    LockFile lock(file);
    // A lock that cannot be taken, or a file that cannot be read, gives ERROR_ACCESS_DENIED and
    // writes nothing.
    if (!lock.ok())
        return ERROR_ACCESS_DENIED;
    // Only a hive that is not there is empty: one that cannot be read is not written over.
    std::optional<std::string> content = ReadWholeFile(file);
    if (!content)
        return ERROR_ACCESS_DENIED;
    // Copies the cached hive, because the cached one is const and may be shared; `change` edits
    // only this copy.
    Hive_ hive = *Parsed(file, std::move(*content));
    const long rc = change(hive);
    // A change that fails leaves the file as it was.
    if (rc != ERROR_SUCCESS)
        return rc;
    return Save(file, hive) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

bool Valid(HKEY key) {
    // Only null is refused; any other pointer is used as a handle.
    return key != nullptr;
}

Value* FindValue(Key& key, const std::string& name) {
    // Linear and case-blind; the first value whose name matches is returned.
    const std::string upper = Upper(name);
    for (Value& v : key.values) {
        if (Upper(v.name) == upper)
            return &v;
    }
    return nullptr;
}

const Value* FindValue(const Key& key, const std::string& name) {
    const std::string upper = Upper(name);
    for (const Value& v : key.values) {
        if (Upper(v.name) == upper)
            return &v;
    }
    return nullptr;
}

long Open(HKEY root, const std::string& subKey, HKEY* result, bool create) {
    if (result == nullptr)
        return ERROR_INVALID_HANDLE;
    *result = nullptr;
    // `*result` is cleared first, so any failure leaves it null.
    if (!Valid(root))
        return ERROR_INVALID_HANDLE;
    const std::string path = JoinKey(root->path, NormalKeyPath(subKey));
    const fs::path prefix = PrefixDir();
    std::string spelt = path;
    if (create) {
        // Creating always goes through Modify, so the hive file is written even when the key
        // already exists.
        const long rc = Modify(prefix, root->hive, [&](Hive_& hive) {
            spelt = hive.Create(path).path;
            return ERROR_SUCCESS;
        });
        if (rc != ERROR_SUCCESS)
            return rc;
    } else {
        const auto hive = Shared(HiveFile(prefix, root->hive));
        const Key* key = hive->Find(path);
        if (key == nullptr)
            return ERROR_FILE_NOT_FOUND;
        spelt = key->path;
    }
    *result = new RegKeyHandle{root->hive, spelt, false};
    return ERROR_SUCCESS;
}

}  // namespace

HKEY const HKEY_LOCAL_MACHINE = &localMachine;
HKEY const HKEY_CURRENT_USER = &currentUser;

long RegOpenKeyEx(HKEY root, const std::string& subKey, HKEY* result) {
    return Open(root, subKey, result, false);
}

long RegCreateKeyEx(HKEY root, const std::string& subKey, HKEY* result) {
    return Open(root, subKey, result, true);
}

long RegEnumKey(HKEY key, unsigned long index, char* name, unsigned long size) {
    if (!Valid(key))
        return ERROR_INVALID_HANDLE;
    const auto hive = Shared(HiveFile(PrefixDir(), key->hive));
    if (hive->Find(key->path) == nullptr)
        return ERROR_FILE_NOT_FOUND;
    const std::string parent = Upper(key->path);
    const std::string start = parent.empty() ? "" : parent + "\\";
    unsigned long seen = 0;
    // Direct children are the keys that start with the parent's path and "\" and have no further
    // "\". Example: under "A", "A\B" counts, while "A\B\C" and "AB" do not. Each call scans the
    // whole map again.
    for (const auto& [upper, child] : hive->keys) {
        if (upper.size() <= start.size() || upper.compare(0, start.size(), start) != 0)
            continue;
        if (upper.find('\\', start.size()) != std::string::npos)
            continue;
        if (seen++ != index)
            continue;
        const std::string childName =
            child.path.substr(child.path.size() - (upper.size() - start.size()));
        // `size` must exceed the name's length to leave room for the NUL.
        if (name == nullptr || size <= childName.size())
            return ERROR_MORE_DATA;
        std::memcpy(name, childName.c_str(), childName.size() + 1);
        return ERROR_SUCCESS;
    }
    return ERROR_NO_MORE_ITEMS;
}

long RegQueryValueEx(HKEY key, const std::string& valueName, unsigned long* type,
                     unsigned char* data, unsigned long* size) {
    if (!Valid(key))
        return ERROR_INVALID_HANDLE;
    const auto hive = Shared(HiveFile(PrefixDir(), key->hive));
    const Key* k = hive->Find(key->path);
    if (k == nullptr)
        return ERROR_FILE_NOT_FOUND;
    const Value* v = FindValue(*k, valueName);
    if (v == nullptr)
        return ERROR_FILE_NOT_FOUND;
    if (type != nullptr)
        *type = v->type;
    // With `data` null, only the type and size are given; `size` may also be null then.
    if (data == nullptr) {
        if (size != nullptr)
            *size = static_cast<unsigned long>(v->data.size());
        return ERROR_SUCCESS;
    }
    if (size == nullptr)
        return ERROR_INVALID_HANDLE;
    const unsigned long room = *size;
    *size = static_cast<unsigned long>(v->data.size());
    // Example: a 6-byte value and room for 4 give *size = 6 and ERROR_MORE_DATA, and nothing is
    // copied.
    if (room < v->data.size())
        return ERROR_MORE_DATA;
    std::memcpy(data, v->data.data(), v->data.size());
    return ERROR_SUCCESS;
}

long RegSetValueEx(HKEY key, const std::string& valueName, unsigned long type,
                   const unsigned char* data, unsigned long size) {
    if (!Valid(key))
        return ERROR_INVALID_HANDLE;
    if (data == nullptr && size != 0)
        return ERROR_INVALID_HANDLE;
    // Null data with size 0 stores an empty value.
    const std::string bytes(reinterpret_cast<const char*>(data), data == nullptr ? 0 : size);
    // Goes through SetValueIn, which creates the key and its parents when they are missing.
    return detail::SetValueIn(PrefixDir().string(), key->hive, key->path, valueName, type, bytes);
}

long RegDeleteValue(HKEY key, const std::string& valueName) {
    if (!Valid(key))
        return ERROR_INVALID_HANDLE;
    // A missing key or value gives ERROR_FILE_NOT_FOUND, and Modify then writes nothing.
    return Modify(PrefixDir(), key->hive, [&](Hive_& hive) {
        Key* k = hive.Find(key->path);
        if (k == nullptr)
            return ERROR_FILE_NOT_FOUND;
        const std::string upper = Upper(valueName);
        const auto it = std::find_if(k->values.begin(), k->values.end(),
                                     [&](const Value& v) { return Upper(v.name) == upper; });
        if (it == k->values.end())
            return ERROR_FILE_NOT_FOUND;
        k->values.erase(it);
        return ERROR_SUCCESS;
    });
}

long RegCloseKey(HKEY key) {
    if (!Valid(key))
        return ERROR_INVALID_HANDLE;
    // The roots are static, so only handles made by Open are deleted.
    if (!key->predefined)
        delete key;
    return ERROR_SUCCESS;
}

long RegSetString(HKEY root, const std::string& subKey, const std::string& valueName,
                  const std::string& value) {
    if (!Valid(root))
        return ERROR_INVALID_HANDLE;
    return detail::SetValueIn(PrefixDir().string(), root->hive,
                              JoinKey(root->path, NormalKeyPath(subKey)), valueName, REG_SZ,
                              value + '\0');
}

long RegSetDword(HKEY root, const std::string& subKey, const std::string& valueName,
                 std::uint32_t value) {
    if (!Valid(root))
        return ERROR_INVALID_HANDLE;
    std::string bytes(4, '\0');
    // Least significant byte first: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((value >> (8 * i)) & 0xff);
    return detail::SetValueIn(PrefixDir().string(), root->hive,
                              JoinKey(root->path, NormalKeyPath(subKey)), valueName, REG_DWORD,
                              bytes);
}

namespace detail {

long SetValueIn(const std::string& prefix, Hive which, const std::string& subKey,
                const std::string& valueName, unsigned long type, const std::string& data) {
    const std::string path = NormalKeyPath(subKey);
    return Modify(prefix, which, [&](Hive_& hive) {
        Key& key = hive.Create(path);
        // An existing value keeps its name spelling and its place; only its type and data change.
        if (Value* v = FindValue(key, valueName)) {
            v->type = type;
            v->data = data;
        } else {
            key.values.push_back(Value{valueName, type, data});
        }
        return ERROR_SUCCESS;
    });
}

}  // namespace detail

}  // namespace platform
