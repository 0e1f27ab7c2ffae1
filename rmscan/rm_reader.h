#pragma once
// Reads the values that rmscan stores for a media file out of the header section of a RealMedia
// file: the play length, four bits of the properties header's flags, the largest bit rate among
// the audio and among the video streams, and the four strings of the content description.
//
// Every operation takes a file opened for reading raw bytes, positions it itself from the start
// of the file and leaves it open, so the operations can be called in any order and any number of
// times. Failures are passed to report_error() and answered with -1.
//
// The headers after the file header may stand in any order. The walk follows the chunks by their
// sizes from the end of the 18-byte file header until the data or index chunk or the end of the
// file, and takes the properties header, every media properties header and the content
// description wherever they stand. Each single-value operation goes only as far as its value
// needs and reads only the chunks it needs: the duration and the four flags as far as the
// properties header, the strings as far as that and the first content description, the maxima,
// whose media properties headers may stand anywhere, to the end of the header section. For the
// maxima a file that ends inside a chunk they only pass over ends the header section there, since
// nothing can follow that chunk; a file that ends inside a chunk ahead of the properties header
// or the content description fails the values of that header, which the cut took away.
// rm_read_all and rm_seek_header walk the whole header section and fail on damage anywhere in it.
#include <cstdint>
#include <cstdio>
#include <string>

// Targets of rm_seek_header().
enum rm_header_target {
    RM_PROP_HEADER = 2,   // the properties header
    RM_MEDIA_HEADER = 3,  // the first media properties header
    RM_CONT_HEADER = 4,   // the content description
};

// Codes passed to report_error().
enum rm_error_code {
    RM_ERROR_SHORT = -1,          // a header cut short, a bad chunk size, or no properties header
    RM_ERROR_NOT_REALMEDIA = -2,  // the file does not begin with ".RMF"
    RM_ERROR_BAD_KEYWORD = -3,    // reported by rmscan: the field keyword is not one it knows
};

// The values of one file, as rm_read_all() gives them.
struct rm_info {
    std::uint32_t duration = 0;  // milliseconds
    bool downloadable = false;   // flags bit 0x0008
    bool broadcast = false;      // flags bit 0x0004
    bool perfect_play = false;   // flags bit 0x0002
    bool recordable = false;     // flags bit 0x0001
    std::uint32_t audio_max_bitrate = 0;
    std::uint32_t video_max_bitrate = 0;
    std::uint32_t max_bitrate = 0;  // audio + video maximum, modulo 2^32
    std::int32_t audio_streams = 0;
    std::int32_t video_streams = 0;
    bool sure_stream = false;  // more than one audio or more than one video stream
    std::string title;
    std::string author;
    std::string copyright;
    std::string comment;
};

// 0: the file stands at the first byte of the target header. 1: the header section holds no such
// header (the file stands at the end of the header section). -1: failure.
int rm_seek_header(std::FILE* file, int target);

int rm_get_duration(std::FILE* file, std::uint32_t& duration);
int rm_get_audio_max_bitrate(std::FILE* file, std::uint32_t& rate);
int rm_get_video_max_bitrate(std::FILE* file, std::uint32_t& rate);
int rm_get_max_bitrate(std::FILE* file, std::uint32_t& rate);

// A file without a content description gives the empty string.
int rm_get_title(std::FILE* file, std::string& title);
int rm_get_author(std::FILE* file, std::string& author);
int rm_get_copyright(std::FILE* file, std::string& copyright);
int rm_get_comment(std::FILE* file, std::string& comment);

// 1 when the bit is set, 0 when it is clear, -1 on failure.
int rm_is_downloadable(std::FILE* file);
int rm_is_broadcast(std::FILE* file);
int rm_is_perfect_play(std::FILE* file);
int rm_is_recordable(std::FILE* file);

int rm_read_all(std::FILE* file, rm_info& info);

// Called with a code of rm_error_code at the moment a failure is found. It does nothing unless a
// hook has been set (tests set one to see which failure was found).
void report_error(int code);
using rm_error_hook = void (*)(int code);
void rm_set_error_hook(rm_error_hook hook);
