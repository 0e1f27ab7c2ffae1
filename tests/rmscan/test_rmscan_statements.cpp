// rmscan's settings, playback address and statements, without a database.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "common/sql_connection.h"
#include "rmscan/scanner.h"

using namespace rmscan;

namespace {

// Marks where the escaping is applied, so a test sees that every value goes through it.
std::string Mark(std::string_view text) {
    // Wraps the text in angle brackets, so "a" becomes "<a>". In an expected statement, text
    // inside the brackets went through the escape function passed in, and text outside them was
    // added by the statement builder itself.
    return "<" + std::string(text) + ">";
}

// One settings text. It says whether ReadSiteSettings should report both keys found, and which
// values it should then hold. The two values are compared only when found is true, so the empty
// strings in the failing cases are never checked.
struct SettingsCase {
    const char* name;
    const char* conf;
    bool found;
    const char* basedir;
    const char* virtualdir;
};

class Settings : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(Settings, FirstLineBeginningWithTheKeyWins) {
    const SettingsCase& c = GetParam();
    std::istringstream conf{std::string(c.conf)};
    SiteSettings s;
    // ASSERT rather than EXPECT, so that when the found flag is wrong the fields are not compared
    // as well.
    ASSERT_EQ(ReadSiteSettings(conf, s), c.found);
    if (c.found) {
        EXPECT_EQ(s.basedir, c.basedir);
        EXPECT_EQ(s.virtualdir, c.virtualdir);
    }
}

// The cases show the matching rules. A key counts only at the very start of a line, in exactly
// this case and directly followed by '='. The value is the rest of the line, kept as it is. The
// first matching line wins whatever section it is in. A CR before the line end is dropped, and a
// missing final line end is accepted. Both keys are required. Each name becomes the test's name
// suffix, so it must be a unique identifier.
INSTANTIATE_TEST_SUITE_P(
    Conf, Settings,
    ::testing::Values(
        SettingsCase{"plain", "[System]\nbasedir=D:\\Content\nvirtualdir=http://h:8080/ramgen\n",
                     true, "D:\\Content", "http://h:8080/ramgen"},
        SettingsCase{"virtualdir_before_basedir", "virtualdir=V\nbasedir=B\n", true, "B", "V"},
        SettingsCase{"first_line_in_another_section_wins",
                     "[MIME-types]\nbasedir=first\n[System]\nbasedir=second\nvirtualdir=V\n"
                     "virtualdir=W\n",
                     true, "first", "V"},
        SettingsCase{"other_case_and_leading_blank_do_not_match",
                     "BaseDir=no\n basedir=no\nbasedir =no\nbasedir=yes\nvirtualdir=V\n", true,
                     "yes", "V"},
        SettingsCase{"crlf_line_ends", "basedir=B\r\nvirtualdir=V\r\n", true, "B", "V"},
        SettingsCase{"last_line_without_line_end", "virtualdir=V\nbasedir=C:\\x y", true, "C:\\x y",
                     "V"},
        SettingsCase{"value_keeps_blanks_and_equals", "basedir= a=b \nvirtualdir=\n", true, " a=b ",
                     ""},
        SettingsCase{"no_basedir", "[System]\nvirtualdir=V\n", false, "", ""},
        SettingsCase{"no_virtualdir", "[System]\nbasedir=B\nvirtualmms=M\n", false, "", ""},
        SettingsCase{"empty_file", "", false, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct AddressCase {
    const char* name;
    const char* basedir;
    const char* virtualdir;
    const char* media;
    const char* address;
};

class Address : public ::testing::TestWithParam<AddressCase> {};

// The two ways in must agree. One is PlaybackAddress with settings built directly. The other is
// make_rplayback, which reads the same two keys from a settings text.
TEST_P(Address, VirtualdirThenThePathBelowTheBaseWithSlashes) {
    const AddressCase& c = GetParam();
    EXPECT_EQ(PlaybackAddress({c.basedir, c.virtualdir}, c.media), c.address);
    std::istringstream conf("basedir=" + std::string(c.basedir) + "\nvirtualdir=" + c.virtualdir +
                            "\n");
    std::string address;
    // make_rplayback returns 0 when it has written an address.
    ASSERT_EQ(make_rplayback(conf, c.media, address), 0);
    EXPECT_EQ(address, c.address);
}

// The expected values fit this rule: drop as many leading characters from the media path as
// basedir has, turn every backslash into a slash, and append the rest to virtualdir. For
// E:\Elsewhere\Place\clip.rm, dropping 18 characters leaves \clip.rm, giving V/clip.rm. D:\x is
// shorter than that and leaves nothing, giving just V.
INSTANTIATE_TEST_SUITE_P(
    Paths, Address,
    ::testing::Values(
        AddressCase{"file_in_base_folder", "D:\\Streams\\Content", "http://s:8080/ramgen",
                    "D:\\Streams\\Content\\clip.rm", "http://s:8080/ramgen/clip.rm"},
        AddressCase{"sub_folders", "D:\\Streams\\Content", "V",
                    "D:\\Streams\\Content\\news\\2026\\dec\\clip.rm", "V/news/2026/dec/clip.rm"},
        AddressCase{"basedir_ending_in_backslash", "D:\\Streams\\Content\\", "V",
                    "D:\\Streams\\Content\\clip.rm", "Vclip.rm"},
        AddressCase{"path_not_under_basedir", "D:\\Streams\\Content", "V",
                    "E:\\Elsewhere\\Place\\clip.rm", "V/clip.rm"},
        AddressCase{"backslashes_of_virtualdir_too", "C:\\c", "http:\\\\s:8080\\ramgen",
                    "C:\\c\\a\\b.rm", "http://s:8080/ramgen/a/b.rm"},
        AddressCase{"path_shorter_than_basedir", "D:\\Streams\\Content", "V", "D:\\x", "V"},
        AddressCase{"host_paths", "/srv/content", "V", "/srv/content/a/b.rm", "V/a/b.rm"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each text lacks one of the two keys. The call must return -1 and leave the output string as it
// was.
TEST(Address, MissingKeyFailsWithoutAnAddress) {
    for (const char* text : {"virtualdir=V\n", "basedir=B\n"}) {
        std::istringstream conf(text);
        std::string address = "untouched";
        EXPECT_EQ(make_rplayback(conf, "B\\x.rm", address), -1) << text;
        EXPECT_EQ(address, "untouched");
    }
}

// Each backtick inside a name is doubled and the whole name is wrapped in backticks. A name that
// carries statement text therefore stays a single identifier.
TEST(Statements, IdentifiersAreBacktickQuotedWithInnerBackticksDoubled) {
    using sql::QuoteIdentifier;
    EXPECT_EQ(QuoteIdentifier("media"), "`media`");
    EXPECT_EQ(QuoteIdentifier("a`b``c"), "`a``b````c`");
    EXPECT_EQ(QuoteIdentifier("x` = 1; DROP TABLE t; -- "), "`x`` = 1; DROP TABLE t; -- `");
}

// QuoteValue adds no escaping of its own. The inner double quote reaches the output only as Mark
// left it. Empty text becomes a bare NULL with no brackets.
TEST(Statements, ValuesAreEscapedAndDoubleQuotedAndEmptyIsNull) {
    EXPECT_EQ(QuoteValue("a\"b", Mark), "\"<a\"b>\"");
    EXPECT_EQ(QuoteValue("", Mark), "NULL");
}

// The table name is quoted as an identifier, and the address as a value through the escape
// function.
TEST(Statements, SelectOfTheMediaRow) {
    EXPECT_EQ(SelectStatement("my`t", "V/a.rm", Mark),
              "SELECT * FROM `my``t` WHERE rplayback = \"<V/a.rm>\"");
}

// Numbers are written bare as signed 32-bit values. 0x80000001 (2147483649) becomes -2147483647,
// and 0x80000000 + 44100 (2147527748) becomes -2147439548. The flags become quoted "Y" or "N"
// without the escape function. Column names stay unquoted, in this fixed order.
TEST(Statements, StreamColumnsInOrderNumbersBareAsSigned32Bit) {
    rm_info info;
    info.duration = 0x80000001u;
    info.downloadable = true;
    info.broadcast = false;
    info.perfect_play = true;
    info.recordable = false;
    info.sure_stream = true;
    info.audio_max_bitrate = 0x80000000u;
    info.video_max_bitrate = 44100;
    info.max_bitrate = 0x80000000u + 44100;
    EXPECT_EQ(StreamUpdateStatement("media", info, "V/a.rm", Mark),
              "UPDATE `media` SET r_Duration = -2147483647, r_Downloadable = \"Y\", "
              "r_Broadcast = \"N\", r_PerfectPlay = \"Y\", r_Recordable = \"N\", "
              "r_SureStream = \"Y\", r_MaxBitRate = -2147439548, "
              "r_AudioMaxBitRate = -2147483648, r_VideoMaxBitRate = 44100 "
              "WHERE rplayback = \"<V/a.rm>\"");
}

// The column name is written bare. The value is quoted through the escape function, or is NULL
// when empty.
TEST(Statements, TextColumnSetToQuotedTextOrNull) {
    EXPECT_EQ(TextUpdateStatement("media", "rTitle", "It's \"x\"", "V/a.rm", Mark),
              "UPDATE `media` SET rTitle = \"<It's \"x\">\" WHERE rplayback = \"<V/a.rm>\"");
    EXPECT_EQ(TextUpdateStatement("media", "rAuthor", "", "V/a.rm", Mark),
              "UPDATE `media` SET rAuthor = NULL WHERE rplayback = \"<V/a.rm>\"");
}

// Unlike TextUpdateStatement, the column is backtick-quoted. The value is quoted even when it is a
// number, because it arrives as text.
TEST(Statements, OneFieldValueQuotedWhateverItsForm) {
    EXPECT_EQ(OneFieldUpdateStatement("media", "r_Duration", NumberText(60000), "V/a.rm", Mark),
              "UPDATE `media` SET `r_Duration` = \"<60000>\" WHERE rplayback = \"<V/a.rm>\"");
    EXPECT_EQ(OneFieldUpdateStatement("m", "c`d", "", "V", Mark),
              "UPDATE `m` SET `c``d` = NULL WHERE rplayback = \"<V>\"");
}

// The address is how the row is found: an empty one is still a text, never NULL, which would
// match no row at all.
TEST(Statements, AnEmptyAddressIsQuotedInEveryStatement) {
    // A default rm_info is enough here; only the closing WHERE clause is checked.
    const rm_info info;
    const std::string where = " WHERE rplayback = \"<>\"";
    // The "<>" shows that even an empty address is passed through the escape function in all four
    // builders.
    for (const std::string& statement :
         {SelectStatement("m", "", Mark), StreamUpdateStatement("m", info, "", Mark),
          TextUpdateStatement("m", "rTitle", "", "", Mark),
          OneFieldUpdateStatement("m", "c", "", "", Mark)}) {
        EXPECT_TRUE(statement.ends_with(where)) << statement;
    }
}

// The unsigned value is written as its signed 32-bit reading: 2147483648 gives -2147483648, and
// 4294967295 gives -1.
TEST(Statements, NumbersAreSigned32BitDecimals) {
    EXPECT_EQ(NumberText(0), "0");
    EXPECT_EQ(NumberText(2147483647u), "2147483647");
    EXPECT_EQ(NumberText(2147483648u), "-2147483648");
    EXPECT_EQ(NumberText(4294967295u), "-1");
}

// argv holds nine entries, so each argc tried stays within it. Each of these counts must return
// -1.
TEST(Program, WrongArgumentCountFailsBeforeOpeningAnything) {
    const char* argv[] = {"rmscan", "a", "b", "c", "d", "e", "f", "g", "h"};
    for (int argc : {1, 2, 5, 7, 9}) {
        EXPECT_EQ(Main(argc, argv), -1) << argc;
    }
}

}  // namespace
