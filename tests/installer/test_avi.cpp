/*
 * Checks the AVI writer and reader against each other and against hand-built, cut and damaged
 * files. MakeClip builds palette-indexed frames, WriteAvi turns them into file bytes, ReadAvi
 * decodes them to QImages, and ExpectSameFrames compares each pixel with the palette colour of its
 * index. Several tests splice chunks into a written file and then patch the little-endian RIFF and
 * list sizes by hand. The last tests run the generator of the shipped animation, play its file in
 * AnimationControl and compare its frames with what ffmpeg decodes.
 */
#include "installer/avi_reader.h"
#include "installer/avi_writer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <cstdint>
#include <string>
#include <vector>

#include "installer/animation_control.h"
#include "support/temp_dir.h"

namespace {

// Five colours, so every pixel value MakeClip writes (0 to 4) indexes one entry.
const std::vector<QRgb> kPalette = {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0),
                                    qRgb(0, 0, 255), qRgb(250, 250, 250)};

// Frames that exercise runs, absolute stretches, odd widths and changes between frames.
IndexedClip MakeClip(int width, int height, int frames) {
    IndexedClip clip;
    clip.width = width;
    clip.height = height;
    clip.microsecondsPerFrame = 50000;
    clip.palette = kPalette;
    for (int f = 0; f < frames; ++f) {
        std::vector<std::uint8_t> pixels(std::size_t(width) * height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                std::uint8_t v = 0;
                // Three bands of rows. With width 8 and f = 0 the top band reads 0 1 2 3 4 0 1 2,
                // with no two neighbours equal; the middle band is four 1s then four 2s; a bottom
                // row with y % 4 == 0 reads 1 1 2 2 3 3 4 4. Adding f shifts the top and bottom
                // bands, so frames differ.
                if (y < height / 3)
                    v = std::uint8_t((x + f) % 5);  // no runs
                else if (y < 2 * height / 3)
                    v = std::uint8_t(x < width / 2 ? 1 : 2);  // runs
                else
                    v = std::uint8_t((x / 2 + y + f) % 4 + 1);  // short runs
                pixels[std::size_t(y) * width + x] = v;
            }
        }
        clip.frames.push_back(std::move(pixels));
    }
    return clip;
}

void ExpectSameFrames(const IndexedClip& written, const AviClip& read) {
    ASSERT_EQ(read.width, written.width);
    ASSERT_EQ(read.height, written.height);
    ASSERT_EQ(read.frames.size(), written.frames.size());
    EXPECT_EQ(read.microsecondsPerFrame, written.microsecondsPerFrame);
    for (std::size_t f = 0; f < written.frames.size(); ++f) {
        const QImage& image = read.frames[f];
        for (int y = 0; y < written.height; ++y) {
            for (int x = 0; x < written.width; ++x) {
                const QRgb want =
                    written.palette[written.frames[f][std::size_t(y) * written.width + x]];
                // Alpha is forced to opaque on both sides, so only colour is compared; a failing
                // ASSERT leaves only this helper, not the calling test.
                ASSERT_EQ(image.pixel(x, y) | 0xff000000u, want | 0xff000000u)
                    << "frame " << f << " at " << x << "," << y;
            }
        }
    }
}

struct RoundTripCase {
    const char* name;
    AviCompression compression;
    int width;
    int height;
};

class AviRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(AviRoundTrip, FramesReadBackAsWritten) {
    const RoundTripCase& c = GetParam();
    const IndexedClip clip = MakeClip(c.width, c.height, 4);
    AviClip read;
    std::string error;
    ASSERT_TRUE(ReadAvi(WriteAvi(clip, c.compression), read, error)) << error;
    ExpectSameFrames(clip, read);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, AviRoundTrip,
    ::testing::Values(RoundTripCase{"rle8", AviCompression::Rle8, 48, 48},
                      RoundTripCase{"rle8_odd_width", AviCompression::Rle8, 37, 21},
                      RoundTripCase{"rle8_wider_than_a_run", AviCompression::Rle8, 300, 3},
                      RoundTripCase{"uncompressed", AviCompression::None, 48, 48},
                      RoundTripCase{"uncompressed_padded_rows", AviCompression::None, 37, 21}),
    [](const auto& info) { return std::string(info.param.name); });

// A hand-made RLE8 frame with a delta: the second frame changes one pixel and keeps the rest.
TEST(AviRle8, DeltaKeepsThePreviousFrame) {
    IndexedClip clip = MakeClip(8, 4, 1);
    QByteArray avi = WriteAvi(clip, AviCompression::Rle8);
    // Second frame: move 3 right and 1 up from the bottom-left, one pixel of colour 4, end.
    const QByteArray delta("\x00\x02\x03\x01\x01\x04\x00\x01", 8);
    QByteArray chunk("00dc");
    // Little-endian four-byte size: 8 in the low byte, then three zeros.
    chunk.append(char(delta.size()));
    chunk.append(QByteArray(3, '\0'));
    chunk.append(delta);
    // Inserted just before "idx1", so the new chunk follows the first frame and still lies inside
    // the "movi" list.
    const int movi = avi.indexOf("movi");
    ASSERT_GT(movi, 0);
    const int idx = avi.indexOf("idx1");
    avi.insert(idx, chunk);
    // Grow the "movi" list and the file by the new chunk.
    auto grow = [&](int sizeAt) {
        std::uint32_t size = 0;
        for (int i = 3; i >= 0; --i)
            size = size << 8 | std::uint8_t(avi[sizeAt + i]);
        size += std::uint32_t(chunk.size());
        for (int i = 0; i < 4; ++i)
            avi[sizeAt + i] = char((size >> (8 * i)) & 0xff);
    };
    // The four bytes before "movi" are that LIST's size; offset 4 is the RIFF size that follows
    // "RIFF".
    grow(movi - 4);
    grow(4);

    AviClip read;
    std::string error;
    ASSERT_TRUE(ReadAvi(avi, read, error)) << error;
    // Two frames are read although "idx1" was left listing one.
    ASSERT_EQ(read.frames.size(), 2u);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Stored row 1 from the bottom is image row 2.
            const QRgb want =
                (x == 3 && y == 2) ? kPalette[4] : kPalette[clip.frames[0][std::size_t(y) * 8 + x]];
            EXPECT_EQ(read.frames[1].pixel(x, y) | 0xff000000u, want | 0xff000000u)
                << x << "," << y;
        }
    }
}

TEST(AviRead, RefusesWhatItCannotPlayWithoutReadingPastTheData) {
    const QByteArray good = WriteAvi(MakeClip(16, 16, 3), AviCompression::Rle8);
    AviClip clip;
    std::string error;
    EXPECT_FALSE(ReadAvi(QByteArray(), clip, error));
    // Right container, wrong form type; only this case's error text is checked.
    EXPECT_FALSE(ReadAvi(QByteArray("RIFF\x04\x00\x00\x00WAVE", 12), clip, error));
    EXPECT_EQ(error, "not an AVI file");
    // Every cut of the file either fails or gives whole-size frames; none reads past the end
    // (the sanitizer and valgrind runs watch the reads).
    for (int cut = 0; cut < good.size(); cut += 7) {
        AviClip part;
        std::string partError;
        if (ReadAvi(good.left(cut), part, partError)) {
            for (const QImage& frame : part.frames)
                EXPECT_EQ(frame.size(), QSize(16, 16));
        } else {
            EXPECT_FALSE(partError.empty());
        }
    }
    // A 16-bit format is not one the player knows.
    QByteArray other = good;
    const int strf = other.indexOf("strf");
    // 8 skips the "strf" chunk's id and size; 14 bytes into the bitmap header is its
    // bits-per-pixel field.
    other[strf + 8 + 14] = 16;
    EXPECT_FALSE(ReadAvi(other, clip, error));
    EXPECT_EQ(error, "unsupported video format");
}

TEST(AviRead, AFileCannotMakeThePlayerHoldWithoutBound) {
    // Frames too large for an animation are refused.
    AviClip clip;
    std::string error;
    // 1025 wide is refused while 1024 below reads, so the width limit lies at 1024.
    EXPECT_FALSE(ReadAvi(WriteAvi(MakeClip(1025, 2, 1), AviCompression::Rle8), clip, error));
    EXPECT_EQ(error, "unsupported frame size");

    // A long clip of large frames is played as far as 64 MiB of decoded frames reach.
    IndexedClip big;
    big.width = big.height = 1024;
    big.palette = kPalette;
    for (int f = 0; f < 20; ++f) {
        big.frames.emplace_back(std::size_t(1024) * 1024, std::uint8_t(f % 5));
    }
    ASSERT_TRUE(ReadAvi(WriteAvi(big, AviCompression::Rle8), clip, error)) << error;
    // At four bytes a pixel a 1024 by 1024 frame is 4 MiB, so 64 MiB holds 16 of the 20 frames;
    // frame 15 has colour 15 % 5 = 0.
    EXPECT_EQ(clip.frames.size(), 16u);
    EXPECT_EQ(clip.frames[15].pixel(0, 0) | 0xff000000u, kPalette[0] | 0xff000000u);

    // A frame at the bottom of "rec " lists nested far deeper than any writer nests them is not
    // looked for (the walk does not go down without end).
    QByteArray avi = WriteAvi(MakeClip(8, 8, 1), AviCompression::Rle8);
    const int frameAt = avi.indexOf("00dc");
    const int depth = 200000;
    QByteArray nest;
    nest.reserve(depth * 12);
    const std::uint32_t frameChunk = std::uint32_t(avi.indexOf("idx1") - frameAt);
    for (int level = 0; level < depth; ++level) {
        // Each LIST size counts its "rec " type, the 12-byte headers of all deeper levels and the
        // frame: the innermost is 4 + frameChunk, the outermost 4 + 12 × 199999 + frameChunk.
        const std::uint32_t size = 4 + 12 * std::uint32_t(depth - 1 - level) + frameChunk;
        nest.append("LIST", 4);
        for (int i = 0; i < 4; ++i)
            nest.append(char((size >> (8 * i)) & 0xff));
        nest.append("rec ", 4);
    }
    avi.insert(frameAt, nest);
    // The same size patch as in the delta test, growing "movi" and the file by 200000 × 12 =
    // 2400000 bytes of headers.
    for (const int sizeAt : {int(avi.indexOf("movi")) - 4, 4}) {
        std::uint32_t size = 0;
        for (int i = 3; i >= 0; --i)
            size = size << 8 | std::uint8_t(avi[sizeAt + i]);
        size += std::uint32_t(nest.size());
        for (int i = 0; i < 4; ++i)
            avi[sizeAt + i] = char((size >> (8 * i)) & 0xff);
    }
    EXPECT_FALSE(ReadAvi(avi, clip, error));
    // The reader stops going down before it reaches the frame, so it finds none.
    EXPECT_EQ(error, "no frames");
}

TEST(FindfileAvi, TheShippedAnimationPlays) {
    testing_support::TempDir dir;
    const std::string file = dir / "findfile.avi";
    // QProcess::execute returns the generator's exit status; 0 means it wrote the file.
    ASSERT_EQ(QProcess::execute(QStringLiteral(MAKE_FINDFILE_AVI), {QString::fromStdString(file)}),
              0);
    QFile in(QString::fromStdString(file));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray data = in.readAll();
    AviClip clip;
    std::string error;
    ASSERT_TRUE(ReadAvi(data, clip, error)) << error;
    EXPECT_EQ(clip.width, 48);
    EXPECT_EQ(clip.height, 48);
    ASSERT_GE(clip.frames.size(), 8u);
    EXPECT_NE(clip.frames[0], clip.frames[4]) << "the glass moves";
    // "00dc" is the AVI chunk id of compressed video frames.
    EXPECT_NE(data.indexOf("00dc"), -1) << "frames are RLE8";

    AnimationControl control;
    ASSERT_TRUE(control.Open(file));
    control.Play();
    EXPECT_TRUE(control.IsPlaying());
    EXPECT_EQ(control.FrameCount(), int(clip.frames.size()));
    // A failed Open leaves the control stopped, although the clip before was playing.
    EXPECT_FALSE(control.Open(dir / "missing.avi"));
    EXPECT_FALSE(control.IsPlaying());
}

// An independent decoder (ffmpeg) sees the same pictures in our animation file as our player.
TEST(FindfileAvi, AnotherDecoderSeesTheSameFrames) {
    testing_support::TempDir dir;
    const QString file = QString::fromStdString(dir / "findfile.avi");
    ASSERT_EQ(QProcess::execute(QStringLiteral(MAKE_FINDFILE_AVI), {file}), 0);
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-i", file, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    ASSERT_TRUE(ffmpeg.waitForFinished(30000));
    ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    const QByteArray raw = ffmpeg.readAllStandardOutput();

    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    AviClip clip;
    std::string error;
    ASSERT_TRUE(ReadAvi(in.readAll(), clip, error)) << error;
    // For the 48 by 48 clip this is 48 × 48 × 3 = 6912 bytes a frame.
    const int frameBytes = clip.width * clip.height * 3;
    ASSERT_EQ(raw.size(), frameBytes * int(clip.frames.size()));
    for (std::size_t f = 0; f < clip.frames.size(); ++f) {
        const auto* px = reinterpret_cast<const unsigned char*>(raw.constData()) + f * frameBytes;
        for (int y = 0; y < clip.height; ++y) {
            for (int x = 0; x < clip.width; ++x, px += 3) {
                // qRgb gives an opaque colour, so forcing alpha on our pixel compares colour only.
                ASSERT_EQ(clip.frames[f].pixel(x, y) | 0xff000000u, qRgb(px[0], px[1], px[2]))
                    << "frame " << f << " at " << x << "," << y;
            }
        }
    }
}

}  // namespace
