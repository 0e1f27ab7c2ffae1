#pragma once
// Reading the video of AVI files: 8-bit frames with a palette, uncompressed or run-length encoded
// (RLE8), and 24-bit uncompressed frames. Enough for the search window's animation; sound streams
// and other codecs are not read.
#include <QByteArray>
#include <QImage>
#include <string>
#include <vector>

struct AviClip {
    int width = 0;
    int height = 0;
    int microsecondsPerFrame = 0;
    std::vector<QImage> frames;  // Format_RGB32, top row first
};

// Reads the first video stream of an AVI file held in `data`. False (with `error` set) when the
// file is not an AVI file, is cut short in its headers, or uses a format not listed above.
// Frame data that is cut short or runs outside the picture is clipped, never read past. Frames
// are at most 1024 pixels a side, and a clip stops after 64 MiB of decoded frames.
bool ReadAvi(const QByteArray& data, AviClip& clip, std::string& error);
