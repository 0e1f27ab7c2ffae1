#pragma once
// Writes small RealMedia files chunk by chunk, so a test can put the headers in any order, leave
// any of them out, or cut the file short anywhere.
#include <cstdint>
#include <string>

namespace rm_writer {

inline std::string Be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}
inline std::string Be16(std::uint16_t v) {
    return {static_cast<char>(v >> 8), static_cast<char>(v)};
}

// A chunk: id, size counted from the chunk's first byte, object version 0, then the body.
inline std::string Chunk(const std::string& id, const std::string& body) {
    return id + Be32(static_cast<std::uint32_t>(10 + body.size())) + Be16(0) + body;
}

// The 18-byte file header.
inline std::string FileHeader(std::uint32_t headers = 4) {
    return ".RMF" + Be32(18) + Be16(0) + Be32(0) + Be32(headers);
}

// The 50-byte properties header.
inline std::string Prop(std::uint32_t duration_ms, std::uint16_t flags, std::uint16_t streams = 0) {
    std::string body;
    body += Be32(500000) + Be32(250000);  // max and average bit rate
    body += Be32(1000) + Be32(800);       // max and average packet size
    body += Be32(42);                     // number of packets
    body += Be32(duration_ms);
    body += Be32(3000);         // preroll
    body += Be32(0) + Be32(0);  // index and data offsets
    body += Be16(streams) + Be16(flags);
    return Chunk("PROP", body);
}

// A media properties header; `extra` stands for the type-specific data that follows the name.
inline std::string Mdpr(std::uint32_t max_bit_rate, const std::string& stream_name,
                        const std::string& mime = "audio/x-pn-realaudio",
                        const std::string& extra = "type-specific") {
    std::string body;
    body += Be16(0);                                      // stream number
    body += Be32(max_bit_rate) + Be32(max_bit_rate / 2);  // max and average bit rate
    body += Be32(1000) + Be32(800);                       // max and average packet size
    body += Be32(0) + Be32(3000) + Be32(60000);           // start time, preroll, duration
    body += static_cast<char>(stream_name.size()) + stream_name;
    body += static_cast<char>(mime.size()) + mime;
    body += Be32(static_cast<std::uint32_t>(extra.size())) + extra;
    return Chunk("MDPR", body);
}

inline std::string Cont(const std::string& title, const std::string& author,
                        const std::string& copyright, const std::string& comment) {
    std::string body;
    for (const std::string* s : {&title, &author, &copyright, &comment}) {
        body += Be16(static_cast<std::uint16_t>(s->size())) + *s;
    }
    return Chunk("CONT", body);
}

// A data chunk whose first bytes a careless reader could take for string lengths.
inline std::string Data(const std::string& payload = std::string("\0\x05"
                                                                 "hello\0\x03"
                                                                 "abc",
                                                                 12)) {
    return Chunk("DATA", Be32(1) + Be32(0) + payload);
}

inline std::string Index() {
    return Chunk("INDX", Be32(0) + Be16(0) + Be32(0));
}

}  // namespace rm_writer
