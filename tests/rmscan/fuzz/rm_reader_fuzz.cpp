// Fuzz target for the RealMedia header reader: every operation on arbitrary bytes. Besides the
// sanitizers' checks, the single-value operations must agree with rm_read_all wherever it reads.
// Where it fails, a single value that goes only as far as it needs may still read: the duration
// and the flags alike, the three maxima alike, the four strings alike, and the maxima and the
// strings only where the properties header reads.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "rmscan/rm_reader.h"

namespace {

void Check(bool ok) {
    if (!ok)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;  // an empty memory stream cannot be opened; the unit tests cover it
    std::FILE* f = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (f == nullptr)
        return 0;

    rm_info all;
    const int result = rm_read_all(f, all);
    Check(result == 0 || result == -1);
    const bool ok = result == 0;

    std::uint32_t n = 0;
    const int duration = rm_get_duration(f, n);
    Check(ok ? duration == 0 && n == all.duration : duration == 0 || duration == -1);
    const bool properties = duration == 0;

    // The maxima read alike, and only where the properties header reads.
    std::uint32_t audio = 0, video = 0, sum = 0;
    const int maxima = rm_get_audio_max_bitrate(f, audio);
    Check(maxima == 0 || maxima == -1);
    Check(rm_get_video_max_bitrate(f, video) == maxima);
    Check(rm_get_max_bitrate(f, sum) == maxima);
    Check(ok ? maxima == 0 : maxima == -1 || properties);
    if (maxima == 0)
        Check(sum == audio + video);
    if (ok)
        Check(audio == all.audio_max_bitrate && video == all.video_max_bitrate);

    // So do the four strings.
    std::string title, author, copyright, comment;
    const int strings = rm_get_title(f, title);
    Check(strings == 0 || strings == -1);
    Check(rm_get_author(f, author) == strings);
    Check(rm_get_copyright(f, copyright) == strings);
    Check(rm_get_comment(f, comment) == strings);
    Check(ok ? strings == 0 : strings == -1 || properties);
    if (ok) {
        Check(title == all.title && author == all.author && copyright == all.copyright &&
              comment == all.comment);
    }
    for (int bit :
         {rm_is_downloadable(f), rm_is_broadcast(f), rm_is_perfect_play(f), rm_is_recordable(f)}) {
        Check(properties ? bit == 0 || bit == 1 : bit == -1);
    }
    if (ok) {
        Check(rm_is_downloadable(f) == int{all.downloadable});
        Check(rm_is_broadcast(f) == int{all.broadcast});
        Check(rm_is_perfect_play(f) == int{all.perfect_play});
        Check(rm_is_recordable(f) == int{all.recordable});
    }
    if (ok) {
        Check(all.max_bitrate == all.audio_max_bitrate + all.video_max_bitrate);
        Check(all.sure_stream == (all.audio_streams > 1 || all.video_streams > 1));
        Check(all.title.size() <= 65535 && all.comment.size() <= 65535);
    }
    for (int target : {RM_PROP_HEADER, RM_MEDIA_HEADER, RM_CONT_HEADER}) {
        const int r = rm_seek_header(f, target);
        Check(ok ? (r == 0 || r == 1) : r == -1);
        Check(target != RM_PROP_HEADER || r == (ok ? 0 : -1));
        if (r == 0)
            Check(std::ftell(f) >= 18 && static_cast<std::size_t>(std::ftell(f)) < size);
    }
    Check(rm_seek_header(f, 9) == -1);
    std::fclose(f);
    return 0;
}
