#pragma once
// Writing AVI files of 8-bit frames with a palette, uncompressed or run-length encoded (RLE8):
// how the search window's animation is made.
#include <QByteArray>
#include <QRgb>
#include <cstdint>
#include <vector>

enum class AviCompression { None, Rle8 };

// An 8-bit clip to write: each frame is width * height palette indices, top row first.
struct IndexedClip {
    int width = 0;
    int height = 0;
    int microsecondsPerFrame = 0;
    std::vector<QRgb> palette;  // at most 256 colours
    std::vector<std::vector<std::uint8_t>> frames;
};

QByteArray WriteAvi(const IndexedClip& clip, AviCompression compression);

// One frame in BI_RLE8: rows bottom-up, runs and absolute stretches, each row ended by 0 0 and
// the frame by 0 1. `pixels` is top row first.
QByteArray EncodeRle8(const std::vector<std::uint8_t>& pixels, int width, int height);
