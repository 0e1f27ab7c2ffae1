// Writes the fuzz corpus's seeds: small RealMedia files of every shape the reader's tests use.
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "rmscan/rm_writer.h"

using namespace rm_writer;

// Takes exactly one argument, the folder for the seeds, and returns 2 when it is missing or there
// are more; otherwise it writes every seed and returns 0.
int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    const std::filesystem::path dir = argv[1];
    // Creates the folder and any missing parents; a folder that already exists is left as it is.
    std::filesystem::create_directories(dir);
    const std::string head = FileHeader();
    const std::string prop = Prop(60000, 0x000B);
    const std::string audio = Mdpr(32000, "Audio Stream");
    const std::string video = Mdpr(225000, "Video Stream", "video/x-pn-realvideo");
    const std::string cont = Cont("Title", "Author", "(C)", "Comment");
    // Each pair is a file name and its bytes. In cut_in_media, the 18-byte file header and the
    // 50-byte properties header take 68 bytes, so cutting at 100 keeps 32 bytes of the 91-byte
    // media header. In big_rates, the two maxima add up to more than 32 bits hold.
    const std::vector<std::pair<std::string, std::string>> seeds = {
        {"prop_media_content", head + prop + audio + video + cont + Data()},
        {"prop_content_media", head + prop + cont + audio + video + Data()},
        {"content_first", head + cont + prop + audio + Index()},
        {"no_content", head + prop + audio + video + Data()},
        {"two_audio", head + prop + Mdpr(1, "AUDIO") + Mdpr(2, "audio 2") + Mdpr(3, "Aud")},
        {"unknown_chunks", head + Chunk("RJMD", "abcd") + prop + Chunk("LOGI", "xy") + cont},
        {"big_rates", head + prop + Mdpr(0x80000000u, "Audio") + Mdpr(0x90000000u, "Video")},
        {"header_only", head},
        {"cut_in_media", (head + prop + audio).substr(0, 100)},
    };
    for (const auto& [name, bytes] : seeds) {
        // Binary mode writes the bytes unchanged, and a file with the same name is overwritten.
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    return 0;
}
