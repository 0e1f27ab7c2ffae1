/*
 * Paints the launcher's pictures in code: the 640 by 480 background with its buttons, one 360 by
 * 232 description card per package, the hand cursor and the window icon. The background and cards
 * are drawn into RGB images that the caller turns into pixmaps. The button rectangles passed in
 * are painted exactly where given, so they line up with the clickable hot spots only when the same
 * geometry is used for both. Shared helpers supply the font, the emblem, the waves and the button
 * face.
 */
#include "setup/pictures.h"

#include <QBitmap>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

#include "common/emblem.h"

namespace {

constexpr QColor kNight(12, 26, 62);
constexpr QColor kTeal(24, 110, 128);
constexpr QColor kGold(255, 200, 60);

// The style hint lets Qt pick another sans-serif face when the named family is missing. Sizes are
// in pixels, so text fits the fixed-size images whatever the screen's resolution.
QFont Face(int pixelSize, bool bold) {
    QFont font(QStringLiteral("Nimbus Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// The catalogue's disc with a play mark, the system's own emblem.
void DrawEmblem(QPainter& p, const QPointF& centre, qreal radius) {
    DrawEmblemDisc(p, centre, radius, {0.14, 70, 0.15, kNight});
    QPainterPath play;
    // The play mark sits to the lower right of the disc. For radius 44 at (78, 70), its tip is at
    // about (124, 94) and its base runs along x = 102 from y ≈ 80 to y ≈ 108.
    const QPointF tip = centre + QPointF(radius * 1.05, radius * 0.55);
    play.moveTo(tip);
    play.lineTo(tip + QPointF(-radius * 0.5, -radius * 0.32));
    play.lineTo(tip + QPointF(-radius * 0.5, radius * 0.32));
    play.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kGold);
    p.drawPath(play);
}

void DrawWaves(QPainter& p, const QRectF& area, int count) {
    for (int i = 0; i < count; ++i) {
        QPainterPath wave;
        // The wave lines are spaced evenly inside the area: for top 120, height 60 and count 4,
        // the bases are 132, 144, 156 and 168.
        const qreal base = area.top() + area.height() * (i + 1) / (count + 1);
        wave.moveTo(area.left(), base);
        // Points are placed every 2 pixels, so the last one may stop short of the right edge by
        // less than 2.
        for (qreal x = area.left(); x <= area.right(); x += 2) {
            // Each wave spans two full sine periods across the area, shifted 0.8 radians from the
            // one before. Wave i swings by 6 − i pixels with alpha 90 − 15i, so the four
            // background waves swing 6, 5, 4 and 3 pixels with alpha 90 down to 45.
            const qreal phase = (x - area.left()) / area.width() * 6.2831853 * 2 + i * 0.8;
            wave.lineTo(x, base + std::sin(phase) * (6.0 - i));
        }
        p.setPen(QPen(QColor(255, 255, 255, 90 - i * 15), 1.4));
        p.drawPath(wave);
    }
}

void DrawButton(QPainter& p, const PaintedButton& button) {
    // The 1.5-pixel inset keeps the 1.5-pixel outline inside place. The corner radius of
    // height/2.6 rounds a 62-pixel-high face by about 24 pixels.
    const QRectF r = QRectF(button.place).adjusted(1.5, 1.5, -1.5, -1.5);
    const qreal round = r.height() / 2.6;
    QLinearGradient face(r.topLeft(), r.bottomLeft());
    face.setColorAt(0.0, button.small ? QColor(90, 104, 140) : QColor(64, 150, 196));
    face.setColorAt(1.0, button.small ? QColor(40, 48, 80) : QColor(20, 70, 120));
    p.setPen(QPen(QColor(200, 225, 255), 1.5));
    p.setBrush(face);
    p.drawRoundedRect(r, round, round);

    QRectF text = r.adjusted(12, 0, -10, 0);
    // Only large buttons get the gold arrow, drawn in a square of side d = 0.58 of the face
    // height. Their caption starts 18 + d pixels from the face's left edge and is left-aligned,
    // while small buttons centre theirs.
    if (!button.small) {
        const qreal d = r.height() * 0.58;
        const QPointF centre(r.left() + 10 + d / 2, r.center().y());
        p.setPen(Qt::NoPen);
        p.setBrush(kGold);
        QPainterPath arrow;
        arrow.moveTo(centre + QPointF(d * 0.45, 0));
        arrow.lineTo(centre + QPointF(-d * 0.3, -d * 0.42));
        arrow.lineTo(centre + QPointF(-d * 0.3, d * 0.42));
        arrow.closeSubpath();
        p.drawPath(arrow);
        text.setLeft(r.left() + 18 + d);
    }
    p.setPen(Qt::white);
    p.setFont(Face(button.small ? 13 : 17, true));
    p.drawText(text, Qt::AlignVCenter | (button.small ? Qt::AlignHCenter : Qt::AlignLeft),
               button.caption);
}

struct Description {
    QString title;
    QString version;
    QString text;
    QColor accent;
};

// Every enumerator has its own card. The fallback after the switch gives an empty title and an
// invalid colour for a value outside the enumeration.
Description DescriptionOf(LauncherPackage package) {
    switch (package) {
        case LauncherPackage::StreamingServer:
            return {QStringLiteral("Helix Server"), QStringLiteral("9.0 for Windows"),
                    QStringLiteral("The streaming server that sends the catalogue's RealMedia "
                                   "files to the players. Install it first: the catalogue's "
                                   "monitor plug-ins are copied into its folders."),
                    QColor(220, 70, 60)};
        case LauncherPackage::Apache:
            return {QStringLiteral("Apache Web Server"), QStringLiteral("1.3.20 for Windows"),
                    QStringLiteral("The web server that shows the catalogue's pages and runs its "
                                   "cgi programs. It is installed through Windows Installer, "
                                   "which is put in place first when it is missing."),
                    QColor(180, 60, 150)};
        case LauncherPackage::MySql:
            return {QStringLiteral("MySQL Server"), QStringLiteral("3.23.42 for Windows"),
                    QStringLiteral("The database server that keeps the catalogue: its media, its "
                                   "users and the live connections of the streaming server."),
                    QColor(40, 130, 200)};
        case LauncherPackage::Orvane:
            return {QStringLiteral("QM-TAVIK Orvane"), QStringLiteral("v2.0"),
                    QStringLiteral("The media catalogue itself: the web site, the RealMedia "
                                   "scanner and the streaming-server plug-ins. Install it last, "
                                   "once the three servers are in place."),
                    kGold};
    }
    return {};
}

}  // namespace

// Layers are drawn back to front: sky gradient, waves, emblem and headings, each button in the
// given order, then the border. The image is always 640 by 480 whatever the button places.
QImage LauncherBackground(const std::vector<PaintedButton>& buttons) {
    QImage image(640, 480, QImage::Format_RGB888);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient sky(0, 0, 0, image.height());
    sky.setColorAt(0.0, kNight);
    sky.setColorAt(0.55, QColor(18, 64, 104));
    sky.setColorAt(1.0, kTeal);
    p.fillRect(image.rect(), sky);
    DrawWaves(p, QRectF(0, 120, 640, 60), 4);

    DrawEmblem(p, QPointF(78, 70), 44);
    p.setPen(Qt::white);
    p.setFont(Face(40, true));
    p.drawText(QRectF(140, 22, 480, 50), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Orvane v2.0"));
    p.setPen(QColor(200, 225, 255));
    p.setFont(Face(16, false));
    p.drawText(QRectF(142, 72, 480, 28), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Media catalogue for the web and streaming server"));
    p.setFont(Face(14, false));
    p.drawText(QRectF(32, 160, 280, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Install in this order:"));

    for (const PaintedButton& button : buttons)
        DrawButton(p, button);

    p.setPen(QPen(QColor(0, 0, 0, 140), 1.0));
    p.setBrush(Qt::NoBrush);
    // The half-pixel offset puts a 1-pixel line on the centres of the outermost pixels, so the
    // border covers exactly the image's edge rows and columns.
    p.drawRect(QRectF(0.5, 0.5, 639, 479));
    return image;
}

QImage PackageDescription(LauncherPackage package) {
    const Description d = DescriptionOf(package);
    QImage image(360, 232, QImage::Format_RGB888);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient face(0, 0, 0, image.height());
    face.setColorAt(0.0, QColor(250, 252, 255));
    face.setColorAt(1.0, QColor(214, 226, 242));
    p.fillRect(image.rect(), face);
    // A 56-pixel dark header holds the title and version, with a 4-pixel strip in the package's
    // accent colour below it.
    p.fillRect(QRect(0, 0, 360, 56), kNight);
    p.fillRect(QRect(0, 56, 360, 4), d.accent);

    p.setPen(Qt::white);
    p.setFont(Face(22, true));
    p.drawText(QRectF(16, 6, 330, 30), Qt::AlignLeft | Qt::AlignVCenter, d.title);
    p.setPen(QColor(200, 225, 255));
    p.setFont(Face(13, false));
    p.drawText(QRectF(16, 32, 330, 20), Qt::AlignLeft | Qt::AlignVCenter, d.version);

    p.setPen(QColor(20, 30, 50));
    p.setFont(Face(14, false));
    p.drawText(QRectF(16, 72, 328, 130), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, d.text);

    p.setPen(QColor(60, 80, 120));
    p.setFont(Face(12, false));
    p.drawText(QRectF(16, 202, 328, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Click the button to start its installation."));

    // The 2-pixel accent frame at offset 1 covers the card's outer two pixels on every side.
    p.setPen(QPen(d.accent, 2.0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(1, 1, 358, 230));
    return image;
}

QCursor HotSpotCursor() {
    // A pointing hand whose finger's tip, the middle of the top row, is at (5, 0). Each row
    // holds the outline (1), the filling (2) and nothing (0).
    static const char* const kRows[] = {
        "000011100000000000000000",  // 0
        "000122210000000000000000",  // 1
        "000122210000000000000000",  // 2
        "000122210000000000000000",  // 3
        "000122210000000000000000",  // 4
        "000122211110000000000000",  // 5
        "000122212221111000000000",  // 6
        "000122212221222111000000",  // 7
        "011122212221222122210000",  // 8
        "122122222222222122210000",  // 9
        "122212222222222222210000",  // 10
        "012212222222222222210000",  // 11
        "001222222222222222210000",  // 12
        "001222222222222222210000",  // 13
        "000122222222222222100000",  // 14
        "000122222222222222100000",  // 15
        "000012222222222221000000",  // 16
        "000012222222222221000000",  // 17
        "000001222222222210000000",  // 18
        "000001111111111110000000",  // 19
    };
    // Both bitmaps are 32 by 32 and start all zero, so every pixel the rows do not reach stays
    // transparent. That includes rows 20 to 31 and the columns past each string's end.
    QImage shape(32, 32, QImage::Format_Mono);
    QImage mask(32, 32, QImage::Format_Mono);
    shape.fill(0);
    mask.fill(0);
    for (int y = 0; y < static_cast<int>(std::size(kRows)); ++y) {
        for (int x = 0; kRows[y][x] != '\0'; ++x) {
            const char c = kRows[y][x];
            if (c == '0')
                continue;
            // A mask bit of 1 makes the pixel visible; shape then picks the outline (1) or the
            // filling (0) for it.
            mask.setPixel(x, y, 1);
            shape.setPixel(x, y, c == '1' ? 1 : 0);
        }
    }
    // In a QBitmap, 1 is black: the outline black, the filling white.
    return QCursor(QBitmap::fromImage(shape), QBitmap::fromImage(mask), 5, 0);
}

// Draws the emblem onto a dark square, then reduces the result to the given sixteen-colour table.
QIcon LauncherIcon() {
    QImage drawn(32, 32, QImage::Format_RGB32);
    drawn.fill(kNight);
    {
        QPainter p(&drawn);
        p.setRenderHint(QPainter::Antialiasing);
        // At radius 11 and centre (14, 14), the play mark's tip lands near (25.6, 20.1), still
        // inside the 32-pixel square.
        DrawEmblem(p, QPointF(14, 14), 11);
    }
    // Sixteen colours, as the icon format keeps them.
    QVector<QRgb> palette = {
        qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    // Each pixel becomes one of the sixteen table entries, so the icon holds no colour outside
    // them.
    const QImage sixteen = drawn.convertToFormat(QImage::Format_Indexed8, palette);
    return QIcon(QPixmap::fromImage(sixteen));
}
