/*
 * Builds a Shell Link (.lnk) file in memory and writes it out whole. Bytes gathers little-endian
 * fields. CodePoints splits UTF-8 into code points, from which Utf16 and Ansi make the two forms
 * of a path, and LinkInfo stores the target as a local path on a fixed drive in both forms.
 * SaveShortcut checks text lengths and fills the fixed header, using the target's attributes and
 * size when it exists. It then appends LinkInfo, the description, the working folder and a
 * terminal block. Only after that does it check the destination and write the buffer through
 * PlaceForWrite and WriteWholeFile.
 */
#include "platform/shortcut.h"

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/whole_file.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// The source given to every error this file returns.
constexpr const char* kSource = "WScript.Shell";

// LinkFlags
constexpr std::uint32_t kHasLinkInfo = 0x02;
constexpr std::uint32_t kHasName = 0x04;
constexpr std::uint32_t kHasWorkingDir = 0x10;
constexpr std::uint32_t kIsUnicode = 0x80;

constexpr std::uint32_t kHeaderSize = 0x4C;
constexpr std::uint32_t kLinkInfoHeaderSize = 0x24;  // with the Unicode path offsets
constexpr std::uint32_t kVolumeIdAndLocalBasePath = 0x01;
constexpr std::uint32_t kDriveFixed = 3;
constexpr std::uint32_t kShowNormal = 1;

// Appends fields least significant byte first; PatchU32 overwrites four bytes already appended, so
// `at + 3` must lie below size().
class Bytes {
public:
    void U16(std::uint16_t v) {
        data_.push_back(static_cast<char>(v & 0xff));
        data_.push_back(static_cast<char>(v >> 8));
    }
    void U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            data_.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    }
    void Raw(std::string_view s) { data_.append(s); }
    void Zeros(std::size_t n) { data_.append(n, '\0'); }
    void PatchU32(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            data_[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
    }
    std::size_t size() const { return data_.size(); }
    const std::string& str() const { return data_; }

private:
    std::string data_;
};

// The code points of a UTF-8 text; a byte that is no part of valid UTF-8 stands for itself.
std::vector<char32_t> CodePoints(std::string_view s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The lead byte gives the count of continuation bytes; 0x80–0xBF and, through the next
        // test, 0xF8 and above count none and stand for themselves.
        int extra = b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        if (b >= 0xF8)
            extra = 0;
        // Keeps the lead byte's payload bits: for "é" (C3 A9), 0xC3 & 0x1F = 3, and the loop makes
        // (3 << 6) | 0x29 = 0xE9.
        char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
        // A sequence running past the end of the text is invalid from the start.
        bool valid = extra > 0 && i + static_cast<std::size_t>(extra) < s.size();
        for (int k = 1; valid && k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80)
                valid = false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Only the lead byte is taken as itself, and scanning resumes at the byte after it, so a
        // following byte gets its own look.
        if (extra > 0 && !valid) {
            out.push_back(b);
            ++i;
        } else {
            out.push_back(cp);
            i += static_cast<std::size_t>(extra) + 1;
        }
    }
    return out;
}

std::u16string Utf16(std::string_view s) {
    std::u16string out;
    for (char32_t cp : CodePoints(s)) {
        // Code points above the BMP become a surrogate pair: U+1F600 leaves 0xF600, giving 0xD83D
        // then 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

// The 8-bit form of a path: Latin-1 letters as they are, anything else as "?".
std::string Ansi(std::string_view s) {
    std::string out;
    for (char32_t cp : CodePoints(s)) {
        // C1 control points 0x80–0x9F also become "?".
        out += cp < 0x80 || (cp >= 0xA0 && cp < 0x100) ? static_cast<char>(cp) : '?';
    }
    return out;
}

void Utf16Chars(Bytes& b, const std::u16string& s) {
    for (char16_t c : s)
        b.U16(c);
}

// A StringData entry: a count of characters, then the characters, without a NUL.
void StringData(Bytes& b, const std::u16string& s) {
    // The count is cut to 16 bits; SaveShortcut rejects longer texts before this is reached.
    b.U16(static_cast<std::uint16_t>(s.size()));
    Utf16Chars(b, s);
}

void LinkInfo(Bytes& b, const std::string& target) {
    const std::size_t start = b.size();
    b.U32(0);  // LinkInfoSize, patched below
    b.U32(kLinkInfoHeaderSize);
    b.U32(kVolumeIdAndLocalBasePath);  // LinkInfoFlags
    const std::string ansi = Ansi(target);
    const std::u16string wide = Utf16(target);
    constexpr std::uint32_t kVolumeIdSize = 0x11;  // four fields and an empty label
    // Every offset counts from the start of LinkInfo. For "C:\a": base path 0x35, suffix 0x3A,
    // Unicode path 0x3B, Unicode suffix 0x45, and the total patched in is 0x47.
    const std::uint32_t volumeId = kLinkInfoHeaderSize;
    const std::uint32_t localBasePath = volumeId + kVolumeIdSize;
    const std::uint32_t commonPathSuffix =
        localBasePath + static_cast<std::uint32_t>(ansi.size()) + 1;
    const std::uint32_t localBasePathUnicode = commonPathSuffix + 1;
    const std::uint32_t commonPathSuffixUnicode =
        localBasePathUnicode + 2 * (static_cast<std::uint32_t>(wide.size()) + 1);
    b.U32(volumeId);
    b.U32(localBasePath);
    b.U32(0);  // CommonNetworkRelativeLinkOffset: none
    b.U32(commonPathSuffix);
    b.U32(localBasePathUnicode);
    b.U32(commonPathSuffixUnicode);
    // VolumeID
    b.U32(kVolumeIdSize);
    b.U32(kDriveFixed);
    b.U32(0);     // DriveSerialNumber
    // Counted from the VolumeID's start, this points just past its four fields, at the one NUL
    // that makes the label empty.
    b.U32(0x10);  // VolumeLabelOffset
    b.Zeros(1);   // empty label
    b.Raw(ansi);
    b.Zeros(1);
    b.Zeros(1);  // CommonPathSuffix: empty
    Utf16Chars(b, wide);
    b.U16(0);
    b.U16(0);  // CommonPathSuffixUnicode: empty
    // Fills in the LinkInfoSize left as zero, now that every part is written.
    b.PatchU32(start, static_cast<std::uint32_t>(b.size() - start));
}

}  // namespace

Error SaveShortcut(const std::string& linkPath, const std::string& description,
                   const std::string& target, const std::string& workingFolder,
                   const std::vector<std::string>& within) {
    const std::u16string name = Utf16(description);
    const std::u16string workDir = Utf16(workingFolder);
    // Checked before any byte is built; the target is limited by its UTF-8 byte count.
    if (name.size() > 0xFFFF || workDir.size() > 0xFFFF || target.size() > 0xFFFF) {
        return MakeError(kInvalidArgument, kSource);
    }

    Bytes b;
    b.U32(kHeaderSize);
    // LinkCLSID 00021401-0000-0000-C000-000000000046
    b.Raw(std::string_view("\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16));
    // These flags declare exactly the structures appended below, in this order, with UTF-16
    // strings.
    b.U32(kHasLinkInfo | kHasName | kHasWorkingDir | kIsUnicode);
    // What the target is, when it is there already.
    const unsigned long attrs = GetFileAttributes(target);
    const bool targetExists = attrs != INVALID_FILE_ATTRIBUTES;
    // A missing target stores 0. An existing one loses the NORMAL bit, and a non-folder also gains
    // ARCHIVE.
    b.U32(targetExists ? static_cast<std::uint32_t>(attrs & ~FILE_ATTRIBUTE_NORMAL) |
                             ((attrs & FILE_ATTRIBUTE_DIRECTORY) ? 0 : FILE_ATTRIBUTE_ARCHIVE)
                       : 0);
    b.Zeros(24);  // creation, access and write times: not known
    std::uint32_t size = 0;
    if (targetExists && (attrs & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        std::error_code ec;
        // On a size error the field stays 0; larger sizes keep their low 32 bits through the cast.
        const auto bytes = fs::file_size(HostPath(target), ec);
        if (!ec)
            size = static_cast<std::uint32_t>(bytes);
    }
    b.U32(size);
    b.U32(0);  // IconIndex
    b.U32(kShowNormal);
    b.U16(0);     // HotKey
    b.Zeros(10);  // Reserved1, Reserved2, Reserved3

    LinkInfo(b, target);
    StringData(b, name);
    StringData(b, workDir);
    b.U32(0);  // TerminalBlock

    const fs::path host = HostPath(linkPath);
    std::error_code ec;
    // An empty path, or a parent of the normalized path that is not a folder, gives
    // path-not-found.
    if (host.empty() || !fs::is_directory(host.lexically_normal().parent_path(), ec)) {
        return MakeError(kPathNotFound, kSource);
    }
    // An existing folder or read-only file at the name is refused rather than replaced.
    if (fs::exists(host, ec) && (fs::is_directory(host, ec) || (GetFileAttributes(host.string()) &
                                                                FILE_ATTRIBUTE_READONLY) != 0)) {
        return MakeError(kPermissionDenied, kSource);
    }
    Place place;
    // PlaceForWrite's own error is returned unchanged.
    if (Error err = PlaceForWrite(host, within, place, kSource))
        return err;
    if (const std::error_code failed = WriteWholeFile(place, b.str())) {
        // A file that may not be written fails as a read-only one does.
        const bool refused =
            failed == std::errc::permission_denied || failed == std::errc::operation_not_permitted;
        // Any other write failure becomes the file-access error.
        return MakeError(refused ? kPermissionDenied : kPathFileAccessError, kSource);
    }
    return {};
}

}  // namespace platform
