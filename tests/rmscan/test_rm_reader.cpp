// The RealMedia header reader over small files written by rm_writer.h: header orders, stream
// names, rates, flags, strings, and files cut short or damaged at every header.
#include "rmscan/rm_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rmscan/rm_writer.h"

using namespace rm_writer;
using namespace std::string_literals;

namespace {

// Collects every code passed to the error hook. SetUp clears it, and the cut test clears it again
// for each cut.
std::vector<int> g_reported;
void RecordError(int code) {
    g_reported.push_back(code);
}

// The deleter closes the stream when the File goes out of scope. A tmpfile is removed when it is
// closed.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A real file on disk holding `bytes`, opened for reading raw bytes.
File OpenBytes(const std::string& bytes) {
    File file(std::tmpfile());
    EXPECT_NE(file, nullptr);
    EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file.get()), bytes.size());
    // Rewinding is needed because after fwrite the position stands at the end, and the reader
    // would see no bytes.
    std::rewind(file.get());
    return file;
}

class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_reported.clear();
        // The hook is set in every test and reset in TearDown, so no other suite writes into
        // g_reported.
        rm_set_error_hook(&RecordError);
    }
    void TearDown() override { rm_set_error_hook(nullptr); }
};

// Every operation of the reader on one file, each called twice in an order different from the
// fields of rm_info, so that one operation's leftover position cannot help another.
struct Observed {
    // Holds rm_read_all's result from the second round.
    int read_all = 0;
    rm_info all;
    std::vector<int> results;
    rm_info each;
};

// The second round starts wherever the first round's rm_read_all left the position. results is
// cleared each round, so only the second round's twelve entries remain: eight value results, then
// four flag results. A flag result of 0 or 1 becomes 0, and any negative result becomes -1.
Observed ObserveAll(std::FILE* f) {
    Observed o;
    for (int round = 0; round < 2; ++round) {
        o.results.clear();
        o.results.push_back(rm_get_comment(f, o.each.comment));
        o.results.push_back(rm_get_max_bitrate(f, o.each.max_bitrate));
        const int rec = rm_is_recordable(f);
        o.results.push_back(rm_get_video_max_bitrate(f, o.each.video_max_bitrate));
        o.results.push_back(rm_get_title(f, o.each.title));
        const int down = rm_is_downloadable(f);
        o.results.push_back(rm_get_duration(f, o.each.duration));
        o.results.push_back(rm_get_author(f, o.each.author));
        const int perfect = rm_is_perfect_play(f);
        o.results.push_back(rm_get_audio_max_bitrate(f, o.each.audio_max_bitrate));
        o.results.push_back(rm_get_copyright(f, o.each.copyright));
        const int broad = rm_is_broadcast(f);
        for (int bit : {rec, down, perfect, broad})
            o.results.push_back(bit < 0 ? -1 : 0);
        // A negative result also leaves the field false, just as 0 does.
        o.each.recordable = rec == 1;
        o.each.downloadable = down == 1;
        o.each.perfect_play = perfect == 1;
        o.each.broadcast = broad == 1;
        o.read_all = rm_read_all(f, o.all);
    }
    return o;
}

// Stream counts and sure_stream are left out, because only rm_read_all gives them.
void ExpectSameValues(const rm_info& a, const rm_info& b) {
    EXPECT_EQ(a.duration, b.duration);
    EXPECT_EQ(a.downloadable, b.downloadable);
    EXPECT_EQ(a.broadcast, b.broadcast);
    EXPECT_EQ(a.perfect_play, b.perfect_play);
    EXPECT_EQ(a.recordable, b.recordable);
    EXPECT_EQ(a.audio_max_bitrate, b.audio_max_bitrate);
    EXPECT_EQ(a.video_max_bitrate, b.video_max_bitrate);
    EXPECT_EQ(a.max_bitrate, b.max_bitrate);
    EXPECT_EQ(a.title, b.title);
    EXPECT_EQ(a.author, b.author);
    EXPECT_EQ(a.copyright, b.copyright);
    EXPECT_EQ(a.comment, b.comment);
}

// --- files that read -----------------------------------------------------------------------

struct Expected {
    std::uint32_t duration;
    // Only the low four bits are checked: 8 downloadable, 4 broadcast, 2 perfect play, 1
    // recordable.
    std::uint16_t flags;
    std::uint32_t audio_max, video_max, max;
    int audio_streams, video_streams;
    bool sure_stream;
    std::string title, author, copyright, comment;
};

struct GoodCase {
    const char* name;
    std::string bytes;
    Expected want;
};

const std::string kAudio = Mdpr(32000, "Audio Stream");
const std::string kVideo = Mdpr(225000, "Video Stream", "video/x-pn-realvideo");
const std::string kCont = Cont("Title", "Author", "(C) Maker", "Comment");
// 0x000B is 8, 2 and 1: downloadable, perfect play and recordable, but not broadcast. The total
// 257000 is 32000 plus 225000.
const Expected kAv{60000, 0x000B, 32000,   225000,   257000,      1,
                   1,     false,  "Title", "Author", "(C) Maker", "Comment"};
// sure_stream is expected once either kind has more than one stream. Flags are 0 and there are no
// strings.
Expected WithStreams(std::uint32_t a, std::uint32_t v, int na, int nv) {
    Expected e{60000, 0, a, v, a + v, na, nv, na > 1 || nv > 1, "", "", "", ""};
    return e;
}
Expected WithStrings(std::string t, std::string a, std::string c, std::string m) {
    return Expected{60000, 0, 0, 0, 0, 0, 0, false, t, a, c, m};
}

std::vector<GoodCase> GoodCases() {
    const std::string head = FileHeader();
    const std::string prop = Prop(60000, 0x000B);
    const std::string p0 = Prop(60000, 0);
    // kAv's values without strings, for files whose content description is missing or comes after
    // the data chunk.
    Expected no_strings = kAv;
    no_strings.title = no_strings.author = no_strings.copyright = no_strings.comment = "";
    // kAv's strings and flags with every rate 0, for a file without media headers.
    Expected no_streams = WithStrings("Title", "Author", "(C) Maker", "Comment");
    no_streams.flags = 0x000B;
    // 65535 is the largest length a 16-bit length field holds.
    const std::string big(65535, 'x');
    // Headers come in different orders, and the header section ends at a data chunk, an index
    // chunk or the end of the file.
    return {
        {"prop_media_content_data", head + prop + kAudio + kVideo + kCont + Data(), kAv},
        {"prop_content_media_data", head + prop + kCont + kAudio + kVideo + Data(), kAv},
        {"content_first", head + kCont + kVideo + prop + kAudio + Data(), kAv},
        {"media_between_content", head + kAudio + prop + kCont + kVideo + Index(), kAv},
        {"unknown_chunks_passed_over",
         head + Chunk("RJMD", "xxxx") + prop + Chunk("LOGI", "\0\0\0\0"s) + kAudio + kCont +
             kVideo + Data(),
         kAv},
        {"no_content_description_data_not_read_as_strings", head + prop + kAudio + kVideo + Data(),
         no_strings},
        {"no_content_description_file_ends", head + prop + kAudio + kVideo, no_strings},
        {"content_after_data_not_read", head + prop + kAudio + kVideo + Data() + kCont, no_strings},
        {"first_content_description_counts",
         head + prop + kCont + Cont("Other", "", "", "") + kAudio + kVideo + Data(), kAv},
        {"no_media_headers", head + prop + kCont + Data(), no_streams},
        {"two_audio_streams", head + p0 + Mdpr(20000, "Audio Stream") + Mdpr(44100, "Audio"),
         WithStreams(44100, 0, 2, 0)},
        {"two_audio_streams_larger_first",
         head + p0 + Mdpr(44100, "Audio Stream") + Mdpr(20000, "Audio"),
         WithStreams(44100, 0, 2, 0)},
        {"equal_rates", head + p0 + Mdpr(64000, "audio one") + Mdpr(64000, "AUDIO two"),
         WithStreams(64000, 0, 2, 0)},
        {"two_video_streams", head + p0 + Mdpr(300000, "Video A") + Mdpr(150000, "VIDEO B"),
         WithStreams(0, 300000, 0, 2)},
        {"names_by_first_five_letters",
         head + p0 + Mdpr(1000, "AUDIO") + Mdpr(2000, "Aud") + Mdpr(3000, "Event Stream") +
             Mdpr(4000, "") + Mdpr(5000, "videoclip") + Mdpr(6000, "The Audio Stream") +
             Mdpr(7000, "audi"),
         WithStreams(1000, 5000, 1, 1)},
        {"rates_at_and_above_2_31",
         head + p0 + Mdpr(0x80000000u, "Audio Stream") + Mdpr(0x90000000u, "Video Stream"),
         WithStreams(0x80000000u, 0x90000000u, 1, 1)},
        {"rate_zero_stream_still_counted",
         head + p0 + Mdpr(0, "Audio Stream") + Mdpr(0, "Audio Stream 2"), WithStreams(0, 0, 2, 0)},
        {"flags_other_bits_ignored", head + Prop(1, 0xFFF0),
         Expected{1, 0, 0, 0, 0, 0, 0, false, "", "", "", ""}},
        {"flags_all_four", head + Prop(0xFFFFFFFFu, 0x000F),
         Expected{0xFFFFFFFFu, 0x000F, 0, 0, 0, 0, 0, false, "", "", "", ""}},
        {"flag_downloadable", head + Prop(5, 0x0008),
         Expected{5, 0x0008, 0, 0, 0, 0, 0, false, "", "", "", ""}},
        {"flag_broadcast", head + Prop(5, 0x0004),
         Expected{5, 0x0004, 0, 0, 0, 0, 0, false, "", "", "", ""}},
        {"flag_perfect_play", head + Prop(5, 0x0002),
         Expected{5, 0x0002, 0, 0, 0, 0, 0, false, "", "", "", ""}},
        {"flag_recordable", head + Prop(5, 0x0001),
         Expected{5, 0x0001, 0, 0, 0, 0, 0, false, "", "", "", ""}},
        {"strings_empty_and_cut_at_zero",
         head + p0 + Cont("", "Au\0thor"s, "\0hidden"s, "quote \" back\\slash"),
         WithStrings("", "Au", "", "quote \" back\\slash")},
        {"strings_of_65535_bytes", head + p0 + Cont(big, "a", big, "c"),
         WithStrings(big, "a", big, "c")},
    };
}

class ReaderGood : public ReaderTest, public ::testing::WithParamInterface<GoodCase> {};

TEST_P(ReaderGood, EveryOperationGivesTheFilesValues) {
    const GoodCase& c = GetParam();
    File f = OpenBytes(c.bytes);
    const Observed o = ObserveAll(f.get());
    const Expected& w = c.want;

    // ASSERT stops here, so a failed rm_read_all is not followed by a flood of mismatches.
    ASSERT_EQ(o.read_all, 0);
    EXPECT_EQ(o.all.duration, w.duration);
    EXPECT_EQ(o.all.downloadable, (w.flags & 8) != 0);
    EXPECT_EQ(o.all.broadcast, (w.flags & 4) != 0);
    EXPECT_EQ(o.all.perfect_play, (w.flags & 2) != 0);
    EXPECT_EQ(o.all.recordable, (w.flags & 1) != 0);
    EXPECT_EQ(o.all.audio_max_bitrate, w.audio_max);
    EXPECT_EQ(o.all.video_max_bitrate, w.video_max);
    EXPECT_EQ(o.all.max_bitrate, w.max);
    EXPECT_EQ(o.all.audio_streams, w.audio_streams);
    EXPECT_EQ(o.all.video_streams, w.video_streams);
    EXPECT_EQ(o.all.sure_stream, w.sure_stream);
    EXPECT_EQ(o.all.title, w.title);
    EXPECT_EQ(o.all.author, w.author);
    EXPECT_EQ(o.all.copyright, w.copyright);
    EXPECT_EQ(o.all.comment, w.comment);

    // All twelve results must be 0, including the four flags mapped in ObserveAll.
    for (int r : o.results)
        EXPECT_EQ(r, 0);
    // The single-value operations must agree with rm_read_all on every shared field.
    ExpectSameValues(o.each, o.all);
    EXPECT_TRUE(g_reported.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, ReaderGood, ::testing::ValuesIn(GoodCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReaderTest, SumOfMaximaWrapsModulo2To32) {
    File f = OpenBytes(FileHeader() + Prop(1, 0) + Mdpr(0xF0000000u, "Audio") +
                       Mdpr(0x20000000u, "Video"));
    // The sum starts at 1 so the test can tell the value was overwritten. 0xF0000000 + 0x20000000
    // = 0x110000000, and its low 32 bits are 0x10000000.
    std::uint32_t sum = 1;
    ASSERT_EQ(rm_get_max_bitrate(f.get(), sum), 0);
    EXPECT_EQ(sum, 0x10000000u);
}

// --- files that do not read ----------------------------------------------------------------

// Which single-value operations still read a damaged file: each goes only as far as its value
// needs, so damage behind that, or inside a chunk it only passes over, does not stop it.
enum SingleReads : unsigned {
    // Bits that a BadCase combines in reads. kNeeds maps each place in Observed::results to one of
    // them.
    kNothingReads = 0,
    kPropertiesRead = 1,  // the duration and the flags: the properties header alone
    kStringsRead = 2,     // the properties header and the first content description
    kMaximaRead = 4,      // the properties header and every media properties header
};

struct BadCase {
    const char* name;
    std::string bytes;
    // Every code reported for the file must equal this one.
    int code;
    unsigned reads = kNothingReads;
    // What reads then: the strings, and the audio and video maxima.
    std::string title = "";
    std::uint32_t audio_max = 0, video_max = 0;
};

std::vector<BadCase> BadCases() {
    const std::string head = FileHeader();
    const std::string prop = Prop(60000, 0x000B);
    std::string size0 = Mdpr(1, "Audio");
    // Bytes 4 to 7 of a chunk hold its size, so this sets the size to 0.
    size0.replace(4, 4, Be32(0));
    std::string size7 = Mdpr(1, "Audio");
    size7.replace(4, 4, Be32(7));
    std::string too_far = Chunk("RJMD", "x");
    // 0x7FFFFFF0 runs far past the end of the short file.
    too_far.replace(4, 4, Be32(0x7FFFFFF0u));
    std::string backwards = Chunk("RJMD", "x");
    // As a signed 32-bit number, 0xFFFFFFF8 is -8.
    backwards.replace(4, 4, Be32(0xFFFFFFF8u));
    // An id, a size of 0 and a 16-bit zero.
    const std::string unknown_size0 = "RJMD"s + Be32(0) + Be16(0);
    // A content description whose chunk, or whose strings, run past the end of the file.
    const std::string cont_past_end = "CONT"s + Be32(30) + Be16(0) + Be16(500) + "short";
    // The chunk is whole at 14 bytes, 4 + 4 + 2 + 2 + 2, but its 500-byte title runs past the end.
    const std::string strings_past_end = "CONT"s + Be32(14) + Be16(0) + Be16(500) + "ab";
    constexpr unsigned kAllSingle = kPropertiesRead | kStringsRead | kMaximaRead;
    return {
        {"empty_file", "", RM_ERROR_SHORT},
        {"three_bytes", ".RM", RM_ERROR_SHORT},
        {"seventeen_bytes", head.substr(0, 17), RM_ERROR_SHORT},
        {"not_realmedia", "RIFF" + head.substr(4) + prop, RM_ERROR_NOT_REALMEDIA},
        {"lower_case_id", ".rmf" + head.substr(4) + prop, RM_ERROR_NOT_REALMEDIA},
        {"file_header_only", head, RM_ERROR_SHORT},
        {"no_properties_header", head + kCont + kAudio + Data(), RM_ERROR_SHORT},
        {"properties_header_after_data", head + kCont + Data() + prop, RM_ERROR_SHORT},
        {"properties_size_0", head + "PROP"s + Be32(0) + prop.substr(8), RM_ERROR_SHORT},
        {"damage_before_the_properties_header", head + unknown_size0 + prop + kCont + kAudio,
         RM_ERROR_SHORT},
        // Damage that no walk can pass: only what stands before it reads.
        {"chunk_size_0", head + prop + size0 + kCont, RM_ERROR_SHORT, kPropertiesRead},
        {"chunk_size_0_of_unknown_chunk", head + prop + unknown_size0 + kCont, RM_ERROR_SHORT,
         kPropertiesRead},
        {"chunk_size_below_its_own_head", head + prop + size7 + kCont, RM_ERROR_SHORT,
         kPropertiesRead},
        {"chunk_size_0_after_the_content_description",
         head + prop + kAudio + kCont + unknown_size0 + kVideo + Data(), RM_ERROR_SHORT,
         kPropertiesRead | kStringsRead, "Title"},
        {"media_header_cut_short_after_the_content_description",
         head + prop + kCont + kAudio.substr(0, 30), RM_ERROR_SHORT, kPropertiesRead | kStringsRead,
         "Title"},
        // A file cut inside a chunk ahead of its content description: the strings were cut away
        // with the rest of the file, while the properties header before the cut still reads.
        {"media_header_cut_short_before_the_content_description",
         head + prop + kAudio + kVideo.substr(0, 30), RM_ERROR_SHORT, kPropertiesRead},
        {"unknown_chunk_cut_short_before_the_content_description",
         head + prop + kAudio + Chunk("RJMD", "xxxxxxxx").substr(0, 12), RM_ERROR_SHORT,
         kPropertiesRead | kMaximaRead, "", 32000},
        {"content_description_cut_short_after_the_media_headers",
         head + prop + kAudio + kVideo + kCont.substr(0, 20), RM_ERROR_SHORT,
         kPropertiesRead | kMaximaRead, "", 32000, 225000},
        {"content_description_running_past_the_end", head + prop + kAudio + kVideo + cont_past_end,
         RM_ERROR_SHORT, kPropertiesRead | kMaximaRead, "", 32000, 225000},
        {"content_strings_running_past_the_end", head + prop + kVideo + strings_past_end,
         RM_ERROR_SHORT, kPropertiesRead | kMaximaRead, "", 0, 225000},
        {"unknown_chunk_cut_inside_its_size", head + prop + kAudio + kCont + "RJMD\0\0"s,
         RM_ERROR_SHORT, kAllSingle, "Title", 32000},
        // A size that runs past the end of the file: nothing can stand behind that chunk, so the
        // maxima, which only pass over it, have seen every media header there is; the content
        // description, still to come, is cut away.
        {"chunk_size_past_2_31", head + prop + too_far + kCont, RM_ERROR_SHORT,
         kPropertiesRead | kMaximaRead},
        {"chunk_size_pointing_backwards_as_signed", head + prop + backwards + kCont, RM_ERROR_SHORT,
         kPropertiesRead | kMaximaRead},
    };
}

// Runs each BadCase through every operation via ObserveAll.
class ReaderBad : public ReaderTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(ReaderBad, EveryOperationFailsAndReportsTheCode) {
    const BadCase& c = GetParam();
    File f = OpenBytes(c.bytes);
    const Observed o = ObserveAll(f.get());
    // For every damaged file rm_read_all fails, whatever the single values manage.
    EXPECT_EQ(o.read_all, -1);
    // What each place of Observed::results needs.
    constexpr unsigned kNeeds[] = {kStringsRead,    kMaximaRead,     kMaximaRead,
                                   kStringsRead,    kPropertiesRead, kStringsRead,
                                   kMaximaRead,     kStringsRead,    kPropertiesRead,
                                   kPropertiesRead, kPropertiesRead, kPropertiesRead};
    ASSERT_EQ(o.results.size(), std::size(kNeeds));
    for (std::size_t i = 0; i < o.results.size(); ++i) {
        // A place reads, giving 0, only when the case's reads holds the bit that place needs.
        EXPECT_EQ(o.results[i], (c.reads & kNeeds[i]) ? 0 : -1) << "operation " << i;
    }
    if (c.reads & kPropertiesRead) {
        EXPECT_EQ(o.each.duration, 60000u);
        // These are the flags of 0x000B, which prop carries in every bad case.
        EXPECT_TRUE(o.each.downloadable && !o.each.broadcast && o.each.perfect_play &&
                    o.each.recordable);
    }
    if (c.reads & kStringsRead) {
        EXPECT_EQ(o.each.title, c.title);
        // The comment is expected to read "Comment" exactly when the title reads "Title", because
        // both come from kCont.
        EXPECT_EQ(o.each.comment, c.title.empty() ? "" : "Comment");
    }
    if (c.reads & kMaximaRead) {
        EXPECT_EQ(o.each.audio_max_bitrate, c.audio_max);
        EXPECT_EQ(o.each.video_max_bitrate, c.video_max);
        // The total is expected to be the plain sum of the two maxima.
        EXPECT_EQ(o.each.max_bitrate, c.audio_max + c.video_max);
    }
    // At least one report is required, and every report must carry the case's code.
    ASSERT_FALSE(g_reported.empty());
    for (int code : g_reported)
        EXPECT_EQ(code, c.code);
    // Even seeking to the content description fails on every damaged file. This comes after the
    // reports were checked, so its own reports go unchecked.
    EXPECT_EQ(rm_seek_header(f.get(), RM_CONT_HEADER), -1);
}

INSTANTIATE_TEST_SUITE_P(Files, ReaderBad, ::testing::ValuesIn(BadCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A file cut at every byte of its header section, with its content description before and
// after its media headers: rm_read_all reads only when the cut falls between two chunks after the
// properties header. Each single value reads once what it needs is whole and nothing it needs
// can have been cut away: the duration once the properties header is; the strings once the
// content description is, or where the file ends between chunks without one; the maxima when the
// cut falls between chunks or inside the content description once its id is there (nothing can
// follow it then).
TEST_F(ReaderTest, FileCutShortAtEveryByteOfEveryHeader) {
    const std::string head = FileHeader();
    const std::string prop = Prop(60000, 0x000B);
    const std::vector<std::vector<std::string>> orders = {
        {head, prop, kCont, kAudio, kVideo},
        {head, prop, kAudio, kVideo, kCont},
    };
    for (const std::vector<std::string>& chunks : orders) {
        std::string whole;
        // Lengths after prop and after each later chunk. A cut at one of them leaves only whole
        // chunks.
        std::vector<std::size_t> clean_ends;  // lengths at which the file ends between chunks
        std::size_t content_start = 0, audio_end = 0, video_end = 0;
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            // Taken before the append, so it marks where the content description begins.
            if (chunks[i] == kCont)
                content_start = whole.size();
            whole += chunks[i];
            if (chunks[i] == kAudio)
                audio_end = whole.size();
            if (chunks[i] == kVideo)
                video_end = whole.size();
            if (i >= 1)
                clean_ends.push_back(whole.size());
        }
        const std::size_t properties_end = head.size() + prop.size();
        const std::size_t content_end = content_start + kCont.size();
        // n runs up to whole.size(), so the uncut file is also tested.
        for (std::size_t n = 0; n <= whole.size(); ++n) {
            SCOPED_TRACE("content at " + std::to_string(content_start) + ", cut after " +
                         std::to_string(n) + " bytes");
            g_reported.clear();
            File f = OpenBytes(whole.substr(0, n));
            rm_info info;
            const bool clean =
                std::find(clean_ends.begin(), clean_ends.end(), n) != clean_ends.end();
            std::uint32_t duration = 0;
            EXPECT_EQ(rm_get_duration(f.get(), duration), n >= properties_end ? 0 : -1);
            std::string comment;
            // When the cut is clean but comes before kCont, the comment reads as empty.
            const bool strings_read = clean || n >= content_end;
            EXPECT_EQ(rm_get_comment(f.get(), comment), strings_read ? 0 : -1);
            if (strings_read) {
                EXPECT_EQ(comment, n >= content_end ? "Comment" : "");
            }
            // The CONT id is present but its chunk is unfinished. Example: in the second order,
            // cutting ten bytes into kCont reads audio 32000, because both media headers lie
            // before it.
            const bool inside_content = n >= content_start + 4 && n < content_end;
            // Starting at 1 shows whether a successful read really wrote 0.
            std::uint32_t audio = 1;
            const bool maxima_read = clean || inside_content;
            EXPECT_EQ(rm_get_audio_max_bitrate(f.get(), audio), maxima_read ? 0 : -1);
            if (maxima_read) {
                EXPECT_EQ(audio, n >= audio_end ? 32000u : 0u);
            }
            // An ASSERT here ends the whole test at the first cut that disagrees.
            ASSERT_EQ(rm_read_all(f.get(), info), clean ? 0 : -1);
            if (clean) {
                EXPECT_EQ(info.duration, 60000u);
                EXPECT_EQ(info.audio_streams, n >= audio_end ? 1 : 0);
                EXPECT_EQ(info.video_streams, n >= video_end ? 1 : 0);
                EXPECT_EQ(info.comment, n >= content_end ? "Comment" : "");
                EXPECT_TRUE(g_reported.empty());
            } else {
                ASSERT_FALSE(g_reported.empty());
                // Only the first report is checked. Later reports from the same call may carry
                // other codes.
                EXPECT_EQ(g_reported.front(), RM_ERROR_SHORT);
            }
        }
    }
}

// A partly written data chunk does not matter: the walk stops at its id.
TEST_F(ReaderTest, DataChunkCutShortIsNotRead) {
    // "DAT" and "A" together form the id DATA, with no size after it.
    const std::string file = FileHeader() + Prop(7, 1) + kAudio + "DAT" + "A";
    File f = OpenBytes(file);
    rm_info info;
    ASSERT_EQ(rm_read_all(f.get(), info), 0);
    EXPECT_EQ(info.audio_max_bitrate, 32000u);
}

// --- positioning ---------------------------------------------------------------------------

TEST_F(ReaderTest, SeekHeaderStandsAtEachHeaderWhereverItIs) {
    const std::string head = FileHeader();
    const std::string prop = Prop(60000, 0x000B);
    const std::string bytes = head + kCont + prop + kAudio + kVideo + Data();
    File f = OpenBytes(bytes);
    struct {
        int target;
        std::size_t at;
        const char* id;
    } cases[] = {
        {RM_CONT_HEADER, head.size(), "CONT"},
        {RM_PROP_HEADER, head.size() + kCont.size(), "PROP"},
        {RM_MEDIA_HEADER, head.size() + kCont.size() + prop.size(), "MDPR"},
    };
    for (const auto& c : cases) {
        // A successful seek leaves the position at the chunk's first byte, which is why the next
        // four bytes are its id.
        ASSERT_EQ(rm_seek_header(f.get(), c.target), 0) << c.id;
        EXPECT_EQ(std::ftell(f.get()), static_cast<long>(c.at)) << c.id;
        char id[5] = {};
        ASSERT_EQ(std::fread(id, 1, 4, f.get()), 4u);
        EXPECT_STREQ(id, c.id);
    }
    // 7 is none of the header kinds, and the seek answers -1.
    EXPECT_EQ(rm_seek_header(f.get(), 7), -1);
}

TEST_F(ReaderTest, SeekHeaderAnswersOneForAHeaderTheFileLacks) {
    const std::string section = FileHeader() + Prop(1, 0);
    File f = OpenBytes(section + Data());
    // A missing header answers 1 without a report, with the position left at the data chunk that
    // ends the header section.
    EXPECT_EQ(rm_seek_header(f.get(), RM_MEDIA_HEADER), 1);
    EXPECT_EQ(std::ftell(f.get()), static_cast<long>(section.size()));
    EXPECT_EQ(rm_seek_header(f.get(), RM_CONT_HEADER), 1);
    EXPECT_EQ(std::ftell(f.get()), static_cast<long>(section.size()));
    EXPECT_TRUE(g_reported.empty());
}

TEST_F(ReaderTest, ReadAllStartsItsCountsAfreshOnEveryCall) {
    File f = OpenBytes(FileHeader() + Prop(1, 0) + kAudio);
    rm_info info;
    // The second call reads the same file again. If counts were carried over, it would see two
    // audio streams and set sure_stream.
    ASSERT_EQ(rm_read_all(f.get(), info), 0);
    ASSERT_EQ(rm_read_all(f.get(), info), 0);
    EXPECT_EQ(info.audio_streams, 1);
    EXPECT_FALSE(info.sure_stream);
}

TEST_F(ReaderTest, HookSeesNothingWhenUnset) {
    // With no hook set, a failed read reports to nothing, so g_reported stays empty.
    rm_set_error_hook(nullptr);
    File f = OpenBytes("nothing like a media file");
    rm_info info;
    EXPECT_EQ(rm_read_all(f.get(), info), -1);
    EXPECT_TRUE(g_reported.empty());
}

}  // namespace
