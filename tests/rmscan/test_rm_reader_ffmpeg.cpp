// The reader on files made by a real producer (Debian's ffmpeg), compared with what ffprobe reads
// from the same files. ffmpeg writes the content description before the media properties headers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "rmscan/process.h"
#include "rmscan/rm_reader.h"
#include "support/temp_dir.h"

using testing_support::RunProcess;
using testing_support::TempDir;

namespace {

struct ProducedCase {
    const char* name;
    std::vector<std::string> inputs;  // ffmpeg's inputs
    std::vector<std::string> codecs;  // and its output options
    std::string title, author, copyright, comment;
};

// ffprobe's "key=value" lines for the format's duration and tags.
std::map<std::string, std::string> Probe(const std::string& file) {
    const auto r = RunProcess({"ffprobe", "-v", "error", "-show_entries",
                               "format=duration:format_tags", "-of", "default=nw=1", file});
    EXPECT_EQ(r.status, 0) << r.err;
    std::map<std::string, std::string> values;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        const auto eq = line.find('=');
        if (eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

class ProducedFiles : public ::testing::TestWithParam<ProducedCase> {};

TEST_P(ProducedFiles, ReaderAgreesWithFfprobe) {
    const ProducedCase& c = GetParam();
    TempDir dir;
    const std::string file = dir / "clip.rm";
    std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v", "error", "-y"};
    argv.insert(argv.end(), c.inputs.begin(), c.inputs.end());
    argv.insert(argv.end(), c.codecs.begin(), c.codecs.end());
    const std::pair<const char*, const std::string*> tags[] = {{"title", &c.title},
                                                               {"author", &c.author},
                                                               {"copyright", &c.copyright},
                                                               {"comment", &c.comment}};
    for (const auto& [key, value] : tags) {
        if (!value->empty()) {
            argv.push_back("-metadata");
            argv.push_back(std::string(key) + "=" + *value);
        }
    }
    argv.insert(argv.end(), {"-f", "rm", file});
    const auto made = RunProcess(argv);
    ASSERT_EQ(made.status, 0) << made.err;

    auto probed = Probe(file);
    ASSERT_TRUE(probed.count("duration"));
    const auto probed_ms = std::lround(std::stod(probed["duration"]) * 1000);

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(file.c_str(), "rb"), &std::fclose);
    ASSERT_NE(f, nullptr);
    rm_info info;
    ASSERT_EQ(rm_read_all(f.get(), info), 0);
    EXPECT_EQ(static_cast<long>(info.duration), probed_ms);
    EXPECT_EQ(info.title, probed["TAG:title"]);
    EXPECT_EQ(info.author, probed["TAG:author"]);
    EXPECT_EQ(info.copyright, probed["TAG:copyright"]);
    EXPECT_EQ(info.comment, probed["TAG:comment"]);
    // And the strings are the ones we asked the producer to write.
    EXPECT_EQ(info.title, c.title);
    EXPECT_EQ(info.author, c.author);
    EXPECT_EQ(info.copyright, c.copyright);
    EXPECT_EQ(info.comment, c.comment);

    // The single-value operations read the same file the same way.
    std::uint32_t duration = 0;
    ASSERT_EQ(rm_get_duration(f.get(), duration), 0);
    EXPECT_EQ(duration, info.duration);
    std::string title;
    ASSERT_EQ(rm_get_title(f.get(), title), 0);
    EXPECT_EQ(title, info.title);
    EXPECT_EQ(rm_is_recordable(f.get()), info.recordable ? 1 : 0);
    EXPECT_EQ(rm_is_broadcast(f.get()), info.broadcast ? 1 : 0);

    // The producer names its streams "The Audio Stream" and "The Video Stream": by their first
    // five letters they are neither audio nor video, so no rate is taken from them.
    EXPECT_EQ(info.audio_streams, 0);
    EXPECT_EQ(info.video_streams, 0);
    EXPECT_EQ(info.max_bitrate, 0u);
    // The walk found them all the same, after the content description.
    std::uint32_t content_at = 0;
    ASSERT_EQ(rm_seek_header(f.get(), RM_CONT_HEADER), 0);
    content_at = static_cast<std::uint32_t>(std::ftell(f.get()));
    ASSERT_EQ(rm_seek_header(f.get(), RM_MEDIA_HEADER), 0);
    EXPECT_GT(static_cast<std::uint32_t>(std::ftell(f.get())), content_at);
}

const std::vector<std::string> kSine = {"-f", "lavfi", "-i", "sine=frequency=440:duration=2.5"};
const std::vector<std::string> kAc3 = {"-c:a", "ac3", "-b:a", "64k"};

INSTANTIATE_TEST_SUITE_P(
    Ffmpeg, ProducedFiles,
    ::testing::Values(ProducedCase{"audio_and_video_with_all_strings",
                                   {"-f", "lavfi", "-i", "sine=frequency=440:duration=2.5", "-f",
                                    "lavfi", "-i", "testsrc=size=176x144:rate=10:duration=2"},
                                   {"-c:a", "ac3", "-b:a", "64k", "-c:v", "rv10", "-b:v", "100k"},
                                   "A \"quoted\" title",
                                   "Back\\slash author",
                                   "(C) 2026 Someone",
                                   "A comment; with 'quotes'"},
                      ProducedCase{"audio_only_without_strings", kSine, kAc3, "", "", "", ""},
                      ProducedCase{
                          "video_only_title_in_utf8",
                          {"-f", "lavfi", "-i", "testsrc=size=176x144:rate=15:duration=1.3"},
                          {"-c:v", "rv20"},
                          "Ünïcode ☃ title",
                          "",
                          "",
                          ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
