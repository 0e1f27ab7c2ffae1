#pragma once
// The system's one code page for 8-bit text: Windows-1252, the ANSI code page of the Windows
// machines these programs were made for. Settings files, the removal list, RealMedia strings and
// the database connections carry 8-bit text in it; host file names and the window toolkit use
// Unicode. These two conversions are the only bridge between the two.
//
// Every one of the 256 bytes has a character: the five bytes that Windows-1252 leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the control characters of the same number, as Windows
// maps them, so a byte string survives the round trip through Unicode unchanged.
#include <string>
#include <string_view>

namespace platform {

// UTF-8 for 8-bit text in the code page. Never fails.
std::string Utf8FromCodePage(std::string_view text);

// 8-bit text in the code page for UTF-8 text. A character the code page does not hold, and a byte
// that is not part of valid UTF-8, becomes `replacement`; `lossless`, when given, says whether
// that never happened.
std::string CodePageFromUtf8(std::string_view utf8, char replacement = '?',
                             bool* lossless = nullptr);

// True when the code page holds the character (a Unicode code point).
bool InCodePage(char32_t character);

// The lower-case letter for an upper-case letter of the code page ("A" to "a", 0xC9 "É" to 0xE9
// "é", 0x8A "Š" to 0x9A "š"), any other byte as it is.
char LowerInCodePage(char byte);

// True when two UTF-8 names are the same but for the case of the code page's letters, as Windows
// compares file names ("Café" and "CAFÉ"). A character that the code page does not hold, and a
// byte that is not valid UTF-8, matches only itself.
bool SameNameIgnoringCase(std::string_view utf8a, std::string_view utf8b);

}  // namespace platform
