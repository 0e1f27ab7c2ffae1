#include "rmscan/rm_reader.h"

#include <array>
#include <cstring>
#include <vector>

namespace {

rm_error_hook g_error_hook = nullptr;

constexpr long kFileHeaderSize = 18;
constexpr std::size_t kPropSize = 50;       // through the flags field
constexpr std::size_t kMdprFixedSize = 41;  // through stream_name_size
constexpr std::size_t kContHeadSize = 10;   // chunk id, size, object version
constexpr std::size_t kChunkHeadSize = 8;   // chunk id, size
// File positions are kept below 2^31, as in the format's own offset fields.
constexpr std::uint64_t kMaxPosition = 0x7FFFFFFF;

std::uint32_t Be32(const unsigned char* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
           std::uint32_t{p[3]};
}

std::uint16_t Be16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

bool IdIs(const unsigned char* p, const char (&id)[5]) {
    return std::memcmp(p, id, 4) == 0;
}

bool ReadAt(std::FILE* file, long position, unsigned char* buffer, std::size_t size,
            std::size_t& got) {
    if (std::fseek(file, position, SEEK_SET) != 0)
        return false;
    got = std::fread(buffer, 1, size, file);
    return true;
}

// Exactly `size` bytes at the current position, or false.
bool ReadExact(std::FILE* file, unsigned char* buffer, std::size_t size) {
    return std::fread(buffer, 1, size, file) == size;
}

int Fail(int code) {
    report_error(code);
    return -1;
}

// The bytes up to the first zero byte.
std::string UpToZero(const std::vector<unsigned char>& bytes) {
    std::size_t n = 0;
    while (n < bytes.size() && bytes[n] != 0)
        ++n;
    return std::string(reinterpret_cast<const char*>(bytes.data()), n);
}

enum class StreamKind { kOther, kAudio, kVideo };

// Only the first five characters of a stream name count: "Audio Stream" and "AUDIO" are audio,
// "Aud" is neither.
StreamKind Classify(const std::string& name) {
    if (name.size() < 5)
        return StreamKind::kOther;
    char head[6] = {};
    for (int i = 0; i < 5; ++i) {
        const char c = name[i];
        head[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    if (std::strcmp(head, "audio") == 0)
        return StreamKind::kAudio;
    if (std::strcmp(head, "video") == 0)
        return StreamKind::kVideo;
    return StreamKind::kOther;
}

// What one walk of the header section found.
struct HeaderSection {
    long prop_at = -1;  // file positions of the headers, -1 when absent
    long first_mdpr_at = -1;
    long cont_at = -1;
    long end_at = 0;  // where the header section ends
    rm_info info;     // values; the strings stay empty without a content description
};

// A content description string: a 2-byte length and that many bytes.
bool ReadContString(std::FILE* file, std::string& out) {
    unsigned char len[2];
    if (!ReadExact(file, len, sizeof len))
        return false;
    std::vector<unsigned char> bytes(Be16(len));
    if (!bytes.empty() && !ReadExact(file, bytes.data(), bytes.size()))
        return false;
    out = UpToZero(bytes);
    return true;
}

int ReadProp(std::FILE* file, long at, HeaderSection& hs) {
    std::array<unsigned char, kPropSize> prop;
    std::size_t got = 0;
    if (!ReadAt(file, at, prop.data(), prop.size(), got) || got < prop.size()) {
        return Fail(RM_ERROR_SHORT);
    }
    hs.info.duration = Be32(&prop[30]);
    const std::uint16_t flags = Be16(&prop[48]);
    hs.info.downloadable = (flags & 0x0008) != 0;
    hs.info.broadcast = (flags & 0x0004) != 0;
    hs.info.perfect_play = (flags & 0x0002) != 0;
    hs.info.recordable = (flags & 0x0001) != 0;
    hs.prop_at = at;
    return 0;
}

int ReadMdpr(std::FILE* file, long at, HeaderSection& hs) {
    std::array<unsigned char, kMdprFixedSize> mdpr;
    std::size_t got = 0;
    if (!ReadAt(file, at, mdpr.data(), mdpr.size(), got) || got < mdpr.size()) {
        return Fail(RM_ERROR_SHORT);
    }
    const std::uint32_t max_bit_rate = Be32(&mdpr[12]);
    std::string name(mdpr[40], '\0');  // stream_name_size, then stream_name
    if (!name.empty() &&
        !ReadExact(file, reinterpret_cast<unsigned char*>(name.data()), name.size())) {
        return Fail(RM_ERROR_SHORT);
    }
    if (hs.first_mdpr_at < 0)
        hs.first_mdpr_at = at;
    rm_info& info = hs.info;
    switch (Classify(name)) {
        case StreamKind::kAudio:
            ++info.audio_streams;
            if (max_bit_rate > info.audio_max_bitrate)
                info.audio_max_bitrate = max_bit_rate;
            break;
        case StreamKind::kVideo:
            ++info.video_streams;
            if (max_bit_rate > info.video_max_bitrate)
                info.video_max_bitrate = max_bit_rate;
            break;
        case StreamKind::kOther:
            break;
    }
    return 0;
}

int ReadCont(std::FILE* file, long at, HeaderSection& hs) {
    std::array<unsigned char, kContHeadSize> head;
    std::size_t got = 0;
    if (!ReadAt(file, at, head.data(), head.size(), got) || got < head.size()) {
        return Fail(RM_ERROR_SHORT);
    }
    rm_info& info = hs.info;
    for (std::string* s : {&info.title, &info.author, &info.copyright, &info.comment}) {
        if (!ReadContString(file, *s))
            return Fail(RM_ERROR_SHORT);
    }
    hs.cont_at = at;
    return 0;
}

// What a read needs of the header section. A walk reads only the chunks its read needs and ends
// as soon as it has them, so damage further on, or inside a chunk it only passes over, does not
// keep the value from being read.
enum class Need {
    kProperties,    // the duration and the flags: the properties header
    kContent,       // the strings: the properties header and the first content description
    kMediaHeaders,  // the maxima: the properties header and every media properties header
    kEverything,    // rm_read_all and the positioning: every header, each of them sound
};

// Whether a walk for `need` reads the chunk whose id is `id`.
bool Reads(Need need, const unsigned char* id, const HeaderSection& hs) {
    if (IdIs(id, "PROP"))
        return hs.prop_at < 0;
    if (IdIs(id, "MDPR"))
        return need == Need::kMediaHeaders || need == Need::kEverything;
    if (IdIs(id, "CONT"))
        return hs.cont_at < 0 && (need == Need::kContent || need == Need::kEverything);
    return false;
}

// Whether a walk for `need` that reaches a chunk it passes over, cut short by the end of the
// file, has every chunk it needs: only the maxima do, whose media properties headers all stand
// before the cut, since nothing can follow that chunk. A value whose own chunk is still to come
// was cut off with the rest of the file.
bool CutEndsTheSection(Need need) {
    return need == Need::kMediaHeaders;
}

bool HasAllItNeeds(Need need, const HeaderSection& hs) {
    switch (need) {
        case Need::kProperties:
            return hs.prop_at >= 0;
        case Need::kContent:
            return hs.prop_at >= 0 && hs.cont_at >= 0;
        case Need::kMediaHeaders:
        case Need::kEverything:
            return false;  // a media properties header may stand anywhere up to the data
    }
    return false;
}

// One walk over the header section, to its end or until the walk has what `need` asks for.
// The first properties header and the first content description count; every media properties
// header counts; other chunks are passed over.
int WalkHeaders(std::FILE* file, HeaderSection& hs, Need need = Need::kEverything) {
    hs = HeaderSection{};
    std::array<unsigned char, kFileHeaderSize> rmf;
    std::size_t got = 0;
    if (!ReadAt(file, 0, rmf.data(), rmf.size(), got) || got < rmf.size()) {
        return Fail(RM_ERROR_SHORT);
    }
    if (!IdIs(rmf.data(), ".RMF"))
        return Fail(RM_ERROR_NOT_REALMEDIA);

    // Every header chunk must end within the file; a file cut inside one is cut short. The maxima
    // take the end of the file inside a chunk they only pass over as the end of the header
    // section instead: nothing can follow that chunk, and nothing in it is needed.
    if (std::fseek(file, 0, SEEK_END) != 0)
        return Fail(RM_ERROR_SHORT);
    const long file_end = std::ftell(file);
    if (file_end < 0)
        return Fail(RM_ERROR_SHORT);

    long at = kFileHeaderSize;
    for (;;) {
        std::array<unsigned char, kChunkHeadSize> chunk;  // chunk id, chunk size
        if (!ReadAt(file, at, chunk.data(), chunk.size(), got))
            return Fail(RM_ERROR_SHORT);
        if (got == 0)
            break;  // the file ends with its header section
        if (got >= 4 && (IdIs(chunk.data(), "DATA") || IdIs(chunk.data(), "INDX")))
            break;
        const bool passed_over =
            got >= 4 && need != Need::kEverything && !Reads(need, chunk.data(), hs);
        const bool cut_ends_section = passed_over && CutEndsTheSection(need);
        if (got < chunk.size()) {
            if (cut_ends_section)
                break;
            return Fail(RM_ERROR_SHORT);
        }
        // The size counts from the chunk's first byte, so it covers at least the id and size;
        // a smaller one would never move the walk on, or go back over this chunk.
        const std::uint32_t size = Be32(&chunk[4]);
        const std::uint64_t next = static_cast<std::uint64_t>(at) + size;
        if (size < kChunkHeadSize)
            return Fail(RM_ERROR_SHORT);
        if (next > static_cast<std::uint64_t>(file_end)) {
            if (cut_ends_section)
                break;
            return Fail(RM_ERROR_SHORT);
        }
        if (next > kMaxPosition)
            return Fail(RM_ERROR_SHORT);
        int result = 0;
        if (!passed_over && Reads(need, chunk.data(), hs)) {
            if (IdIs(chunk.data(), "PROP"))
                result = ReadProp(file, at, hs);
            else if (IdIs(chunk.data(), "MDPR"))
                result = ReadMdpr(file, at, hs);
            else
                result = ReadCont(file, at, hs);
        }
        if (result != 0)
            return result;
        if (HasAllItNeeds(need, hs))
            return 0;
        at += static_cast<long>(size);
    }
    hs.end_at = at;
    // Without a properties header there is no duration and no flags to give.
    if (hs.prop_at < 0)
        return Fail(RM_ERROR_SHORT);

    rm_info& info = hs.info;
    info.max_bitrate = info.audio_max_bitrate + info.video_max_bitrate;  // modulo 2^32
    info.sure_stream = info.audio_streams > 1 || info.video_streams > 1;
    return 0;
}

int GetInfo(std::FILE* file, rm_info& info, Need need = Need::kEverything) {
    HeaderSection hs;
    if (WalkHeaders(file, hs, need) != 0)
        return -1;
    info = std::move(hs.info);
    return 0;
}

int GetNumber(std::FILE* file, std::uint32_t& out, std::uint32_t rm_info::*field, Need need) {
    rm_info info;
    if (GetInfo(file, info, need) != 0)
        return -1;
    out = info.*field;
    return 0;
}

int GetString(std::FILE* file, std::string& out, std::string rm_info::*field) {
    rm_info info;
    if (GetInfo(file, info, Need::kContent) != 0)
        return -1;
    out = std::move(info.*field);
    return 0;
}

int GetBit(std::FILE* file, bool rm_info::*field) {
    rm_info info;
    if (GetInfo(file, info, Need::kProperties) != 0)
        return -1;
    return info.*field ? 1 : 0;
}

}  // namespace

int rm_seek_header(std::FILE* file, int target) {
    HeaderSection hs;
    if (WalkHeaders(file, hs) != 0)
        return -1;
    long at = -1;
    switch (target) {
        case RM_PROP_HEADER:
            at = hs.prop_at;
            break;
        case RM_MEDIA_HEADER:
            at = hs.first_mdpr_at;
            break;
        case RM_CONT_HEADER:
            at = hs.cont_at;
            break;
        default:
            return -1;
    }
    const bool found = at >= 0;
    if (std::fseek(file, found ? at : hs.end_at, SEEK_SET) != 0)
        return -1;
    return found ? 0 : 1;
}

int rm_get_duration(std::FILE* file, std::uint32_t& duration) {
    return GetNumber(file, duration, &rm_info::duration, Need::kProperties);
}
int rm_get_audio_max_bitrate(std::FILE* file, std::uint32_t& rate) {
    return GetNumber(file, rate, &rm_info::audio_max_bitrate, Need::kMediaHeaders);
}
int rm_get_video_max_bitrate(std::FILE* file, std::uint32_t& rate) {
    return GetNumber(file, rate, &rm_info::video_max_bitrate, Need::kMediaHeaders);
}
int rm_get_max_bitrate(std::FILE* file, std::uint32_t& rate) {
    return GetNumber(file, rate, &rm_info::max_bitrate, Need::kMediaHeaders);
}

int rm_get_title(std::FILE* file, std::string& title) {
    return GetString(file, title, &rm_info::title);
}
int rm_get_author(std::FILE* file, std::string& author) {
    return GetString(file, author, &rm_info::author);
}
int rm_get_copyright(std::FILE* file, std::string& copyright) {
    return GetString(file, copyright, &rm_info::copyright);
}
int rm_get_comment(std::FILE* file, std::string& comment) {
    return GetString(file, comment, &rm_info::comment);
}

int rm_is_downloadable(std::FILE* file) {
    return GetBit(file, &rm_info::downloadable);
}
int rm_is_broadcast(std::FILE* file) {
    return GetBit(file, &rm_info::broadcast);
}
int rm_is_perfect_play(std::FILE* file) {
    return GetBit(file, &rm_info::perfect_play);
}
int rm_is_recordable(std::FILE* file) {
    return GetBit(file, &rm_info::recordable);
}

int rm_read_all(std::FILE* file, rm_info& info) {
    return GetInfo(file, info);
}

void report_error(int code) {
    if (g_error_hook != nullptr)
        g_error_hook(code);
}

void rm_set_error_hook(rm_error_hook hook) {
    g_error_hook = hook;
}
