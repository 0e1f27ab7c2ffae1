// Draws the search window's animation, a magnifying glass sweeping over an open folder of
// documents, and writes it as an RLE8 AVI file: make_findfile_avi <output file>.
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>
#include <map>

#include "installer/avi_writer.h"

namespace {

constexpr int kSize = 48;
constexpr int kFrames = 16;

const std::vector<QRgb> kPalette = {
    qRgb(212, 208, 200),  // 0 button face: the window's background
    qRgb(0, 0, 0),        // 1 outline
    qRgb(255, 214, 90),   // 2 folder
    qRgb(214, 160, 40),   // 3 folder shade
    qRgb(255, 255, 255),  // 4 paper
    qRgb(120, 120, 120),  // 5 lines on the paper
    qRgb(150, 200, 255),  // 6 lens
    qRgb(90, 60, 30),     // 7 handle
    qRgb(200, 230, 255),  // 8 lens glint
};

QImage DrawFrame(int frame) {
    QImage image(kSize, kSize, QImage::Format_RGB32);
    image.fill(kPalette[0]);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);  // exact palette colours only
    const QPen outline(QColor(kPalette[1]), 1);

    // The folder's back, two sheets of paper, the folder's front.
    p.setPen(outline);
    p.setBrush(QColor(kPalette[3]));
    p.drawRect(6, 18, 34, 22);
    p.drawRect(6, 15, 12, 3);
    p.setBrush(QColor(kPalette[4]));
    p.drawRect(10, 12, 24, 22);
    p.drawRect(13, 9, 24, 22);
    p.setPen(QPen(QColor(kPalette[5]), 1));
    for (int y = 14; y < 28; y += 3)
        p.drawLine(16, y, 33, y);
    p.setPen(outline);
    p.setBrush(QColor(kPalette[2]));
    QPolygon front;
    front << QPoint(4, 24) << QPoint(38, 24) << QPoint(42, 41) << QPoint(8, 41);
    p.drawPolygon(front);

    // The glass circles over the papers.
    const double angle = 2.0 * 3.14159265358979 * frame / kFrames;
    const int cx = 24 + int(std::lround(9 * std::cos(angle)));
    const int cy = 20 + int(std::lround(6 * std::sin(angle)));
    p.setPen(QPen(QColor(kPalette[7]), 3));
    p.drawLine(cx + 6, cy + 6, cx + 12, cy + 12);
    p.setPen(QPen(QColor(kPalette[1]), 2));
    p.setBrush(QColor(kPalette[6]));
    p.drawEllipse(QPoint(cx, cy), 7, 7);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(kPalette[8]));
    p.drawRect(cx - 4, cy - 4, 3, 2);
    return image;
}

std::vector<std::uint8_t> ToIndices(const QImage& image) {
    std::map<QRgb, std::uint8_t> index;
    for (std::size_t i = 0; i < kPalette.size(); ++i)
        index[kPalette[i] | 0xff000000u] = i;
    std::vector<std::uint8_t> out;
    out.reserve(std::size_t(kSize) * kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const auto found = index.find(image.pixel(x, y) | 0xff000000u);
            out.push_back(found == index.end() ? 0 : found->second);
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_findfile_avi <output file>\n");
        return 2;
    }
    IndexedClip clip;
    clip.width = kSize;
    clip.height = kSize;
    clip.microsecondsPerFrame = 80000;
    clip.palette = kPalette;
    for (int f = 0; f < kFrames; ++f)
        clip.frames.push_back(ToIndices(DrawFrame(f)));
    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(WriteAvi(clip, AviCompression::Rle8)) < 0) {
        std::fprintf(stderr, "make_findfile_avi: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
