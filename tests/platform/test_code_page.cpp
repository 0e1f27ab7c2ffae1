// The system's code page, Windows-1252, between 8-bit text and UTF-8.
#include "platform/code_page.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    std::string bytes;
    std::string utf8;
};

TEST(CodePage, BytesAndTheirCharacters) {
    const Case cases[] = {
        {"plain ascii", "plain ascii"},
        {"ren\xE9", "ren\xC3\xA9"},                    // é
        {"\x80.txt", "\xE2\x82\xAC.txt"},              // €
        {"\x8A\x9A\x9F", "\xC5\xA0\xC5\xA1\xC5\xB8"},  // Š š Ÿ
        {"\x93q\x94", "\xE2\x80\x9Cq\xE2\x80\x9D"},    // “q”
        {"\xA0\xFF", "\xC2\xA0\xC3\xBF"},              // no-break space, ÿ
        {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::Utf8FromCodePage(c.bytes), c.utf8) << c.bytes;
        bool lossless = false;
        EXPECT_EQ(platform::CodePageFromUtf8(c.utf8, '?', &lossless), c.bytes) << c.bytes;
        EXPECT_TRUE(lossless) << c.bytes;
    }
}

TEST(CodePage, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(platform::CodePageFromUtf8(platform::Utf8FromCodePage(all)), all);
}

TEST(CodePage, WhatItDoesNotHoldBecomesTheReplacement) {
    const Case cases[] = {
        {"x?y", "x\xE6\x97\xA5y"},  // a CJK character
        {"?", "\xF0\x9F\x98\x80"},  // outside the basic plane
        {"a?b",
         "a\xFF"
         "b"},                    // not UTF-8
        {"?", "\xC3"},            // cut short
        {"??", "\xC0\xAF"},       // overlong "/": refused, not read as a slash
        {"???", "\xED\xA0\x80"},  // a surrogate
    };
    for (const auto& c : cases) {
        bool lossless = true;
        EXPECT_EQ(platform::CodePageFromUtf8(c.utf8, '?', &lossless), c.bytes) << c.bytes;
        EXPECT_FALSE(lossless) << c.bytes;
    }
    EXPECT_EQ(platform::CodePageFromUtf8("\xE6\x97\xA5", '_'), "_");
}

TEST(CodePage, WhichCharactersItHolds) {
    EXPECT_TRUE(platform::InCodePage(U'A'));
    EXPECT_TRUE(platform::InCodePage(U'\u00E9'));
    EXPECT_TRUE(platform::InCodePage(U'\u20AC'));
    EXPECT_TRUE(platform::InCodePage(U'\u0081'));
    EXPECT_FALSE(platform::InCodePage(U'\u0080'));  // its byte stands for the euro sign
    EXPECT_FALSE(platform::InCodePage(U'\u0100'));
    EXPECT_FALSE(platform::InCodePage(U'\u65E5'));
}

// File names match as Windows matches them: without regard to the case of the code page's letters.
TEST(CodePage, NamesMatchIgnoringTheCaseOfItsLetters) {
    struct NameCase {
        const char* a;
        const char* b;
        bool same;
    };
    const NameCase cases[] = {
        {"Bin", "bIN", true},
        {"caf\u00E9", "CAF\u00C9", true},
        {"\u0160koda \u0152uvre \u017Dal \u0178", "\u0161KODA \u0153UVRE \u017EAL \u00FF", true},
        {"caf\u00E9", "cafe", false},
        {"\u00D7", "\u00F7", false},  // the signs at the letters' places are no pair
        {"\u65E5", "\u672C", false},  // neither held: only itself
        {"\u65E5", "\u65E5", true},
        {"?", "\u65E5", false},         // the replacement is no wildcard
        {"caf\xE9", "CAF\xC9", false},  // bytes that are not UTF-8 match only themselves
        {"caf\xE9", "caf\xE9", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::SameNameIgnoringCase(c.a, c.b), c.same) << c.a << " ~ " << c.b;
}

}  // namespace
