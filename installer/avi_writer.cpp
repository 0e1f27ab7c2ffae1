/*
 * Builds an AVI file in memory from indexed 8-bit frames, stored raw or as RLE8, with one video
 * stream. WriteAvi encodes every frame first, since the largest frame size goes into both headers.
 * It then assembles the "hdrl" header list, the "movi" list of frame chunks and an "idx1" index,
 * all inside one RIFF "AVI " chunk, in a layout that ReadAvi accepts.
 */
#include "installer/avi_writer.h"

#include <algorithm>
#include <cstring>

namespace {

// The bitmap compression codes of the stream format.
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;

void PutU32(QByteArray& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xff));
}
void PutU16(QByteArray& out, std::uint16_t v) {
    out.append(char(v & 0xff));
    out.append(char(v >> 8));
}
void PutTag(QByteArray& out, const char* tag) {
    out.append(tag, 4);
}

// The size field excludes the header and the pad byte; an odd body gets one zero byte, so the next
// chunk starts at an even offset.
QByteArray MakeChunk(const char* tag, const QByteArray& body) {
    QByteArray out;
    PutTag(out, tag);
    PutU32(out, std::uint32_t(body.size()));
    out.append(body);
    if (body.size() & 1)
        out.append('\0');
    return out;
}

QByteArray MakeList(const char* listTag, const char* type, const QByteArray& body) {
    QByteArray inner;
    PutTag(inner, type);
    inner.append(body);
    QByteArray out;
    PutTag(out, listTag);
    PutU32(out, std::uint32_t(inner.size()));
    out.append(inner);
    return out;
}

}  // namespace

// Writes rows bottom row first, with an end-of-line pair after each and end-of-picture at the end.
// For the row 5,5,5,5,7,8,9,9,9 it writes 4,5 then 1,7 and 1,8 then 3,9 and 0,0.
QByteArray EncodeRle8(const std::vector<std::uint8_t>& pixels, int width, int height) {
    QByteArray out;
    for (int stored = 0; stored < height; ++stored) {
        const std::uint8_t* row = &pixels[std::size_t(height - 1 - stored) * width];
        int x = 0;
        while (x < width) {
            int run = 1;
            while (x + run < width && run < 255 && row[x + run] == row[x])
                ++run;
            // A run of three or more, or anything within the last two pixels of a row, is written
            // as a repeat, even when it is only one or two long.
            if (run >= 3 || width - x < 3) {
                out.append(char(run));
                out.append(char(row[x]));
                x += run;
                continue;
            }
            // An absolute stretch up to the next run of three.
            int length = 0;
            // Stops before the first place where three equal pixels begin, which the next pass
            // writes as a run.
            while (x + length < width && length < 255) {
                const int i = x + length;
                if (i + 2 < width && row[i] == row[i + 1] && row[i] == row[i + 2])
                    break;
                ++length;
            }
            // Absolute mode needs at least three pixels, since 0 followed by 0, 1 or 2 means end
            // of line, end of picture or delta; shorter stretches become runs of one.
            if (length < 3) {
                for (int i = 0; i < length; ++i) {
                    out.append(char(1));
                    out.append(char(row[x + i]));
                }
            } else {
                out.append(char(0));
                out.append(char(length));
                out.append(reinterpret_cast<const char*>(row + x), length);
                if (length & 1)
                    out.append(char(0));
            }
            x += length;
        }
        out.append(char(0));
        out.append(char(0));
    }
    out.append(char(0));
    out.append(char(1));
    return out;
}

QByteArray WriteAvi(const IndexedClip& clip, AviCompression compression) {
    const bool rle = compression == AviCompression::Rle8;
    // Raw rows are padded to four bytes, with zero fill; a width of 10 gives a stride of 12.
    const int stride = (clip.width + 3) & ~3;
    std::vector<QByteArray> frames;
    for (const auto& pixels : clip.frames) {
        if (rle) {
            frames.push_back(EncodeRle8(pixels, clip.width, clip.height));
        } else {
            QByteArray raw(std::size_t(stride) * clip.height, '\0');
            for (int stored = 0; stored < clip.height; ++stored) {
                // Raw frames are stored bottom row first, as the positive height in strf declares.
                std::memcpy(raw.data() + std::size_t(stored) * stride,
                            &pixels[std::size_t(clip.height - 1 - stored) * clip.width],
                            clip.width);
            }
            frames.push_back(raw);
        }
    }
    std::uint32_t largest = 0;
    for (const auto& f : frames)
        largest = std::max<std::uint32_t>(largest, f.size());
    const auto count = std::uint32_t(frames.size());

    QByteArray avih;
    PutU32(avih, clip.microsecondsPerFrame);
    PutU32(avih, 0);        // max bytes per second
    PutU32(avih, 0);        // padding granularity
    PutU32(avih, 0x10);     // flags: has index
    PutU32(avih, count);    // total frames
    PutU32(avih, 0);        // initial frames
    PutU32(avih, 1);        // streams
    PutU32(avih, largest);  // suggested buffer size
    PutU32(avih, clip.width);
    PutU32(avih, clip.height);
    for (int i = 0; i < 4; ++i)
        PutU32(avih, 0);

    QByteArray strh;
    PutTag(strh, "vids");
    PutTag(strh, rle ? "mrle" : "DIB ");
    PutU32(strh, 0);                                         // flags
    PutU16(strh, 0);                                         // priority
    PutU16(strh, 0);                                         // language
    PutU32(strh, 0);                                         // initial frames
    // rate divided by scale is frames per second: 100000 microseconds per frame gives 1000000 /
    // 100000 = 10.
    PutU32(strh, std::uint32_t(clip.microsecondsPerFrame));  // scale
    PutU32(strh, 1000000);                                   // rate: frames per scale
    PutU32(strh, 0);                                         // start
    PutU32(strh, count);                                     // length
    PutU32(strh, largest);                                   // buffer size
    PutU32(strh, 0xffffffff);                                // quality
    PutU32(strh, 0);                                         // sample size
    PutU16(strh, 0);
    PutU16(strh, 0);
    PutU16(strh, std::uint16_t(clip.width));
    PutU16(strh, std::uint16_t(clip.height));

    QByteArray strf;
    // A 40-byte bitmap header with a positive height (bottom-up), one plane and 8 bits per pixel;
    // the image size field is stride times height, even for RLE8.
    PutU32(strf, 40);
    PutU32(strf, clip.width);
    PutU32(strf, clip.height);
    PutU16(strf, 1);  // planes
    PutU16(strf, 8);  // bits per pixel
    PutU32(strf, rle ? kBiRle8 : kBiRgb);
    PutU32(strf, std::uint32_t(stride) * clip.height);
    PutU32(strf, 0);
    PutU32(strf, 0);
    PutU32(strf, std::uint32_t(clip.palette.size()));
    PutU32(strf, 0);
    // Palette entries go out as blue, green, red, 0, the order ReadFormat reads them in.
    for (QRgb c : clip.palette) {
        strf.append(char(qBlue(c)));
        strf.append(char(qGreen(c)));
        strf.append(char(qRed(c)));
        strf.append('\0');
    }

    const QByteArray hdrl =
        MakeList("LIST", "hdrl",
                 MakeChunk("avih", avih) +
                     MakeList("LIST", "strl", MakeChunk("strh", strh) + MakeChunk("strf", strf)));

    QByteArray movi;
    QByteArray idx1;
    // Index offsets count from the "movi" list type, so the first chunk, right after it, is at 4;
    // each later one advances by the padded size of the chunk before.
    std::uint32_t offset = 4;  // from the "movi" type
    for (const auto& f : frames) {
        // Stream number 00, with "dc" for compressed and "db" for raw frames, as the frame filter
        // in ReadAvi expects.
        const char* tag = rle ? "00dc" : "00db";
        PutTag(idx1, tag);
        PutU32(idx1, 0x10);  // key frame
        PutU32(idx1, offset);
        // The index records the unpadded frame size.
        PutU32(idx1, std::uint32_t(f.size()));
        const QByteArray chunk = MakeChunk(tag, f);
        movi.append(chunk);
        offset += std::uint32_t(chunk.size());
    }

    const QByteArray body = hdrl + MakeList("LIST", "movi", movi) + MakeChunk("idx1", idx1);
    return MakeList("RIFF", "AVI ", body);
}
