// rm_headers FILE: the values rmscan's reader takes from FILE, one "key=value" line each, so its
// work per process matches ffprobe printing the format's duration and tags. Exit 1 when the file
// cannot be read.
#include <cstdio>
#include <memory>

#include "rmscan/rm_reader.h"

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(argv[1], "rb"), &std::fclose);
    if (!f)
        return 1;
    rm_info info;
    if (rm_read_all(f.get(), info) != 0)
        return 1;
    std::printf("duration=%u\nflags=%d%d%d%d\nmax_bit_rate=%u\naudio_max=%u\nvideo_max=%u\n",
                info.duration, info.downloadable, info.broadcast, info.perfect_play,
                info.recordable, info.max_bitrate, info.audio_max_bitrate, info.video_max_bitrate);
    std::printf("title=%s\nauthor=%s\ncopyright=%s\ncomment=%s\n", info.title.c_str(),
                info.author.c_str(), info.copyright.c_str(), info.comment.c_str());
    return 0;
}
