/*
 * Parses an AVI file held in memory into decoded RGB32 frames. ForEachChunk walks RIFF chunks
 * through Span, a view whose reads return nothing instead of passing its end. ReadAvi first checks
 * the outer RIFF "AVI " chunk, then searches "hdrl" for the first video stream's format and "movi"
 * for the frame data. ReadFormat turns that stream's bitmap header into a VideoFormat. A single
 * FrameDecoder built from it decodes every frame in order, keeping the previous picture, because
 * RLE8 frames may change only part of it.
 */
#include "installer/avi_reader.h"

#include <QRgb>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

namespace {

// Packs the four characters little-endian, so FourCC("RIFF") equals what U32 reads where the bytes
// R, I, F, F are stored.
std::uint32_t FourCC(const char (&tag)[5]) {
    return std::uint32_t(std::uint8_t(tag[0])) | std::uint32_t(std::uint8_t(tag[1])) << 8 |
           std::uint32_t(std::uint8_t(tag[2])) << 16 | std::uint32_t(std::uint8_t(tag[3])) << 24;
}

// A bounded little-endian view of part of the file.
class Span {
public:
    Span(const char* data, std::size_t size) : data_(data), size_(size) {}
    std::size_t size() const { return size_; }
    std::optional<std::uint32_t> U32(std::size_t at) const {
        // Written as size_ - at rather than at + 4, so that a huge `at` cannot wrap around and
        // pass the check.
        if (at > size_ || size_ - at < 4)
            return std::nullopt;
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = v << 8 | std::uint8_t(data_[at + i]);
        return v;
    }
    std::optional<std::uint16_t> U16(std::size_t at) const {
        if (at > size_ || size_ - at < 2)
            return std::nullopt;
        return std::uint16_t(std::uint8_t(data_[at]) | std::uint8_t(data_[at + 1]) << 8);
    }
    // Never reaches past the view: an offset beyond the end gives an empty span at the end, and a
    // length that runs over is cut to what remains, e.g. Sub(90, 20) of 100 bytes holds 10.
    Span Sub(std::size_t at, std::size_t length) const {
        if (at > size_)
            return {data_ + size_, 0};
        return {data_ + at, std::min(length, size_ - at)};
    }
    const std::uint8_t* Bytes() const { return reinterpret_cast<const std::uint8_t*>(data_); }

private:
    const char* data_;
    std::size_t size_;
};

struct Chunk {
    std::uint32_t id;
    std::uint32_t listType;  // for "RIFF" and "LIST" chunks
    Span body;               // for lists: after the list type
};

// Walks the chunks of `span` in order; `visit` returns false to stop.
template <class Visit>
void ForEachChunk(const Span& span, Visit&& visit) {
    std::size_t at = 0;
    while (true) {
        const auto id = span.U32(at);
        const auto size = span.U32(at + 4);
        if (!id || !size)
            return;
        const bool list = *id == FourCC("LIST") || *id == FourCC("RIFF");
        Chunk chunk{*id, 0, span.Sub(at + 8, *size)};
        if (list) {
            const auto type = span.U32(at + 8);
            if (!type)
                return;
            chunk.listType = *type;
            // For a list, the four-byte type is not part of the body; a declared size under 4
            // gives an empty body.
            chunk.body = span.Sub(at + 12, *size >= 4 ? *size - 4 : 0);
        }
        if (!visit(chunk))
            return;
        // Chunks are padded to an even size.
        const std::size_t next = at + 8 + std::size_t(*size) + (*size & 1);
        if (next <= at)
            return;
        at = next;
    }
}

struct VideoFormat {
    int width = 0;
    int height = 0;
    bool bottomUp = true;
    int bitCount = 0;
    std::uint32_t compression = 0;
    std::vector<QRgb> palette;
};

// Limits on what a file can make the player hold: the frame's sides, the decoded frames together
// (the rest of a longer clip is not played), and how deep "rec " lists may nest.
constexpr int kMaxFrameSide = 1024;
constexpr std::size_t kMaxDecodedBytes = std::size_t(64) << 20;
constexpr int kMaxListDepth = 4;

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;

// Reads the stream format as a Windows BITMAPINFOHEADER: size at offset 0, width at 4, height at
// 8, bit count at 14, compression at 16 and colours used at 32. The palette starts right after the
// header's declared size.
std::optional<VideoFormat> ReadFormat(const Span& strf, std::string& error) {
    const auto headerSize = strf.U32(0);
    const auto width = strf.U32(4);
    const auto height = strf.U32(8);
    const auto bitCount = strf.U16(14);
    const auto compression = strf.U32(16);
    const auto coloursUsed = strf.U32(32);
    // Any missing field, or a header under the standard 40 bytes, fails the whole clip with
    // `error` set.
    if (!headerSize || !width || !height || !bitCount || !compression || !coloursUsed ||
        *headerSize < 40) {
        error = "video format header is cut short";
        return std::nullopt;
    }
    VideoFormat format;
    format.width = std::int32_t(*width);
    const auto signedHeight = std::int32_t(*height);
    format.bottomUp = signedHeight > 0;
    format.height = signedHeight > 0 ? signedHeight : -signedHeight;
    format.bitCount = *bitCount;
    format.compression = *compression;
    // Pictures larger than this are not animations a window plays; refusing them also keeps the
    // frame buffers' sizes in check.
    if (format.width <= 0 || format.height <= 0 || format.width > kMaxFrameSide ||
        format.height > kMaxFrameSide) {
        error = "unsupported frame size";
        return std::nullopt;
    }
    const bool rgb8 = format.compression == kBiRgb && format.bitCount == 8;
    const bool rgb24 = format.compression == kBiRgb && format.bitCount == 24;
    // RLE8 is accepted only bottom-up, so a top-down RLE8 header is refused as unsupported.
    const bool rle8 = format.compression == kBiRle8 && format.bitCount == 8 && format.bottomUp;
    if (!rgb8 && !rgb24 && !rle8) {
        error = "unsupported video format";
        return std::nullopt;
    }
    if (format.bitCount == 8) {
        const std::uint32_t colours =
            *coloursUsed == 0 ? 256 : std::min<std::uint32_t>(256, *coloursUsed);
        for (std::uint32_t i = 0; i < colours; ++i) {
            const auto quad = strf.U32(*headerSize + 4 * i);
            if (!quad)
                break;  // a short palette: the rest stays black
            // Each entry is stored blue, green, red, reserved; read little-endian, blue lands in
            // the low byte and red in bits 16 to 23.
            format.palette.push_back(qRgb((*quad >> 16) & 0xff, (*quad >> 8) & 0xff, *quad & 0xff));
        }
        // Padding to 256 entries guarantees that any index byte, 0 to 255, finds a colour in
        // Decode.
        format.palette.resize(256, qRgb(0, 0, 0));
    }
    return format;
}

// The frame kept between frames as palette indices (8-bit) or colours (24-bit), top row first.
class FrameDecoder {
public:
    // Indices start at 0 and the image starts black, so parts no frame has drawn yet show palette
    // entry 0 in 8-bit clips and black in 24-bit ones.
    explicit FrameDecoder(VideoFormat format)
        : format_(std::move(format)),
          indices_(std::size_t(format_.width) * format_.height, 0),
          image_(format_.width, format_.height, QImage::Format_RGB32) {
        image_.fill(Qt::black);
    }

    QImage Decode(const Span& data) {
        if (format_.compression == kBiRle8) {
            DecodeRle8(data);
        } else if (format_.bitCount == 8) {
            DecodeRgb8(data);
        } else {
            DecodeRgb24(data);
        }
        if (format_.bitCount == 8) {
            for (int y = 0; y < format_.height; ++y) {
                auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
                const std::uint8_t* row = &indices_[std::size_t(y) * format_.width];
                for (int x = 0; x < format_.width; ++x)
                    line[x] = format_.palette[row[x]];
            }
        }
        // A deep copy, so frames already handed out keep their pixels while image_ is drawn over
        // for the next frame.
        return image_.copy();
    }

private:
    // Row `stored` of the file is row TopRow(stored) of the picture; bottom-up, stored row 0 of a
    // 240-row picture is row 239.
    int TopRow(int stored) const { return format_.bottomUp ? format_.height - 1 - stored : stored; }

    void DecodeRgb8(const Span& data) {
        // Rows are padded to a multiple of four bytes: a width of 10 gives a stride of 12.
        const std::size_t stride = (std::size_t(format_.width) + 3) & ~std::size_t(3);
        for (int y = 0; y < format_.height; ++y) {
            const Span row = data.Sub(stride * y, format_.width);
            std::uint8_t* out = &indices_[std::size_t(TopRow(y)) * format_.width];
            std::memcpy(out, row.Bytes(), row.size());
        }
    }

    void DecodeRgb24(const Span& data) {
        const std::size_t stride = (std::size_t(format_.width) * 3 + 3) & ~std::size_t(3);
        for (int y = 0; y < format_.height; ++y) {
            const Span row = data.Sub(stride * y, std::size_t(format_.width) * 3);
            auto* line = reinterpret_cast<QRgb*>(image_.scanLine(TopRow(y)));
            const std::uint8_t* b = row.Bytes();
            // Only whole triples are read, and pixels are stored blue, green, red, hence the
            // reversed order passed to qRgb.
            for (std::size_t x = 0; x + 2 < row.size(); x += 3) {
                line[x / 3] = qRgb(b[x + 2], b[x + 1], b[x]);
            }
        }
    }

    void Put(int x, int y, std::uint8_t value) {
        if (x < 0 || y < 0 || x >= format_.width || y >= format_.height)
            return;
        indices_[std::size_t(TopRow(y)) * format_.width + x] = value;
    }

    // Runs and absolute stretches over the previous frame; deltas skip what stays unchanged.
    void DecodeRle8(const Span& data) {
        const std::uint8_t* b = data.Bytes();
        const std::size_t n = data.size();
        std::size_t at = 0;
        int x = 0;
        int y = 0;
        // Each step reads a pair: a count above 0 repeats the second byte that many times, and a
        // count of 0 makes the second byte an escape code.
        while (at + 1 < n && y < format_.height) {
            const std::uint8_t count = b[at];
            const std::uint8_t value = b[at + 1];
            at += 2;
            if (count > 0) {
                for (int i = 0; i < count; ++i)
                    Put(x++, y, value);
                continue;
            }
            if (value == 0) {  // end of line
                x = 0;
                ++y;
            } else if (value == 1) {  // end of picture
                return;
            } else if (value == 2) {  // delta
                if (at + 1 >= n)
                    return;
                // e.g. 0,2,5,1 moves five pixels right and one row down, leaving the skipped
                // pixels as the previous frame had them.
                x += b[at];
                y += b[at + 1];
                at += 2;
            } else {  // absolute: `value` pixels follow, padded to an even count
                for (int i = 0; i < value && at + i < n; ++i)
                    Put(x + i, y, b[at + i]);
                x += value;
                // The stretch is padded to an even length: a value of 3 takes three bytes plus
                // one, so `at` advances by 4.
                at += value + (value & 1);
            }
        }
    }

    VideoFormat format_;
    std::vector<std::uint8_t> indices_;
    QImage image_;
};

}  // namespace

bool ReadAvi(const QByteArray& data, AviClip& clip, std::string& error) {
    clip = {};
    const Span file(data.constData(), std::size_t(data.size()));
    std::optional<Span> riff;
    // The visitor always returns false, so only the file's first chunk is looked at, and it must
    // be RIFF of type "AVI ".
    ForEachChunk(file, [&](const Chunk& c) {
        if (c.id == FourCC("RIFF") && c.listType == FourCC("AVI "))
            riff = c.body;
        return false;
    });
    if (!riff) {
        error = "not an AVI file";
        return false;
    }

    std::optional<VideoFormat> format;
    int videoStream = -1;
    std::optional<Span> movi;
    ForEachChunk(*riff, [&](const Chunk& c) {
        if (c.id == FourCC("LIST") && c.listType == FourCC("hdrl")) {
            int stream = 0;
            ForEachChunk(c.body, [&](const Chunk& h) {
                if (h.id == FourCC("avih")) {
                    clip.microsecondsPerFrame = int(h.body.U32(0).value_or(0));
                }
                if (h.id != FourCC("LIST") || h.listType != FourCC("strl"))
                    return true;
                std::optional<std::uint32_t> type;
                // Only a strf that follows a strh of type "vids" in the same list is read, and
                // only while no format has been found yet.
                ForEachChunk(h.body, [&](const Chunk& s) {
                    if (s.id == FourCC("strh"))
                        type = s.body.U32(0);
                    if (s.id == FourCC("strf") && type == FourCC("vids") && !format) {
                        format = ReadFormat(s.body, error);
                        if (format)
                            videoStream = stream;
                        return false;
                    }
                    return true;
                });
                // Counts every strl list, including non-video ones, so videoStream is the position
                // that frame chunk names use.
                ++stream;
                // Stops the hdrl walk once a format has been read or ReadFormat has set an error.
                return !format && error.empty();
            });
        } else if (c.id == FourCC("LIST") && c.listType == FourCC("movi")) {
            movi = c.body;
        }
        return true;
    });
    if (!format) {
        if (error.empty())
            error = "no video stream";
        return false;
    }
    if (!movi) {
        error = "no movie data";
        return false;
    }
    clip.width = format->width;
    clip.height = format->height;

    // Frame chunks are "NNdb" (uncompressed) or "NNdc" (compressed), NN the stream number.
    const char digits[2] = {char('0' + videoStream / 10 % 10), char('0' + videoStream % 10)};
    // e.g. stream 1 gives the digits '0','1', which, packed like FourCC, form the low 16 bits of
    // an id such as "01dc".
    const std::uint32_t prefix =
        std::uint32_t(std::uint8_t(digits[0])) | std::uint32_t(std::uint8_t(digits[1])) << 8;
    FrameDecoder decoder(*format);
    const std::size_t frameBytes = std::size_t(format->width) * format->height * 4;
    // e.g. 320 by 240 frames take 307200 bytes each as RGB32, so 67108864 / 307200 keeps 218; a
    // 1024 by 1024 clip keeps 16, and at least one frame is always allowed.
    const std::size_t maxFrames = std::max<std::size_t>(1, kMaxDecodedBytes / frameBytes);
    // A generic lambda passed to itself, so it can recurse into nested "rec " lists; lists nested
    // past kMaxListDepth are skipped.
    auto visitFrames = [&](auto& self, const Span& span, int depth) -> void {
        ForEachChunk(span, [&](const Chunk& c) {
            if (c.id == FourCC("LIST") && c.listType == FourCC("rec ")) {
                if (depth < kMaxListDepth)
                    self(self, c.body, depth + 1);
            } else if ((c.id & 0xffff) == prefix &&
                       ((c.id >> 16) == ('d' | 'b' << 8) || (c.id >> 16) == ('d' | 'c' << 8))) {
                clip.frames.push_back(decoder.Decode(c.body));
            }
            // Checked after every chunk at every depth, so once maxFrames is reached each
            // enclosing walk stops too.
            return clip.frames.size() < maxFrames;
        });
    };
    visitFrames(visitFrames, *movi, 0);
    if (clip.frames.empty()) {
        error = "no frames";
        return false;
    }
    return true;
}
