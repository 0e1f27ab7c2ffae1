/*
 * Converts between the 8-bit code page and UTF-8 one character at a time. CharacterOf and ByteOf
 * map a byte to its code point and back, and only bytes 0x80 to 0x9F need the table. AppendUtf8
 * and DecodeUtf8 write and read single UTF-8 sequences. The public functions are built from these
 * four, and SameNameIgnoringCase also folds case with LowerInCodePage once each character has been
 * mapped back to its byte.
 */
#include "platform/code_page.h"

#include <array>

namespace platform {
namespace {

// Characters of bytes 0x80 to 0x9F; the rest of the code page is Latin-1, byte for code point.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// For example 0x80 gives U+20AC and 0x41 gives U+0041.
char32_t CharacterOf(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F)
        return kHighControls[byte - 0x80];
    return byte;
}

// The byte for a character, or -1 when the code page does not hold it.
int ByteOf(char32_t character) {
    // Any other character can only be one of the 32 in the table; the five that map to themselves,
    // such as U+0081, are found there too.
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) {
        return static_cast<int>(character);
    }
    // Linear search: U+2122 sits at index 25 and gives byte 0x99.
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == character)
            return static_cast<int>(0x80 + i);
    }
    return -1;
}

// At most three bytes are ever needed, because every code point CharacterOf gives is below
// 0x10000. For example U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one UTF-8 sequence at `pos`; advances `pos` past it. Returns -1 (and advances one
// byte) for a malformed, overlong or surrogate sequence.
long DecodeUtf8(std::string_view s, std::size_t& pos) {
    // The caller keeps pos below s.size().
    const auto lead = static_cast<unsigned char>(s[pos]);
    int length = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, minimum = 0x10000;
    } else {
        ++pos;
        return -1;
    }
    // A sequence cut short by the end of the text fails. Advancing one byte means each following
    // byte is then tried as a lead byte of its own.
    if (pos + length > s.size()) {
        ++pos;
        return -1;
    }
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(s[pos + i]);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return -1;
        }
        c = (c << 6) | (next & 0x3F);
    }
    // The minimum rejects overlong forms: C0 80 decodes to 0, which is below 0x80, and fails.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++pos;
        return -1;
    }
    pos += length;
    return static_cast<long>(c);
}

}  // namespace

std::string Utf8FromCodePage(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char byte : text)
        AppendUtf8(out, CharacterOf(static_cast<unsigned char>(byte)));
    return out;
}

std::string CodePageFromUtf8(std::string_view utf8, char replacement, bool* lossless) {
    std::string out;
    out.reserve(utf8.size());
    bool exact = true;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const long c = DecodeUtf8(utf8, pos);
        // Any code point of four UTF-8 bytes fails ByteOf, since the code page holds none of them.
        const int byte = c < 0 ? -1 : ByteOf(static_cast<char32_t>(c));
        if (byte < 0) {
            out += replacement;
            exact = false;
        } else {
            out += static_cast<char>(byte);
        }
    }
    if (lossless != nullptr)
        *lossless = exact;
    return out;
}

bool InCodePage(char32_t character) {
    return ByteOf(character) >= 0;
}

char LowerInCodePage(char byte) {
    const auto b = static_cast<unsigned char>(byte);
    // 0xC0 to 0xDE are the Latin-1 capitals, except 0xD7 (the multiplication sign), so 0xC9
    // becomes 0xE9. 0xDF has no capital form and falls through unchanged.
    if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7))
        return static_cast<char>(b + 0x20);
    switch (b) {
        case 0x8A:  // Š
        case 0x8C:  // Œ
        case 0x8E:  // Ž
            // Š, Œ and Ž sit 0x10 below their lower-case forms (0x8A to 0x9A).
            return static_cast<char>(b + 0x10);
        case 0x9F:  // Ÿ
            return static_cast<char>(0xFF);
        default:
            return byte;
    }
}

// A differing byte length proves a difference before any decoding, because each pair of cases
// encodes to the same length.
bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    // Both cases of every letter of the code page take the same number of UTF-8 bytes.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0, j = 0; i < a.size() && j < b.size();) {
        const std::size_t startA = i;
        const std::size_t startB = j;
        const long ca = DecodeUtf8(a, i);
        const long cb = DecodeUtf8(b, j);
        // A malformed byte matches only the same malformed byte in the same place; a valid
        // character never matches one.
        if (ca < 0 || cb < 0) {
            if (ca != cb || a[startA] != b[startB])
                return false;
            continue;
        }
        if (ca == cb)
            continue;
        const int byteA = ByteOf(static_cast<char32_t>(ca));
        const int byteB = ByteOf(static_cast<char32_t>(cb));
        // A character outside the code page has no case and reaches this point only when it
        // differs from the other one.
        if (byteA < 0 || byteB < 0 ||
            LowerInCodePage(static_cast<char>(byteA)) !=
                LowerInCodePage(static_cast<char>(byteB))) {
            return false;
        }
    }
    return true;
}

}  // namespace platform
