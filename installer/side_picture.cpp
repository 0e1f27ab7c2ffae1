/*
 * Paints the wizard's side picture into a pixmap of whatever size is asked. The layers are a
 * vertical gradient, the emblem disc, four wavy lines, a play triangle and a thin border. Each one
 * is drawn over the ones before. Every coordinate is a fraction of the width or height, so the
 * picture scales with the label it fills.
 */
#include "installer/side_picture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "common/emblem.h"

QPixmap SidePicture(QSize size) {
    QPixmap pixmap(size);
    const qreal w = size.width();
    const qreal h = size.height();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);

    // Night-blue sky fading into teal.
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0.0, QColor(14, 30, 74));
    sky.setColorAt(0.6, QColor(20, 92, 120));
    sky.setColorAt(1.0, QColor(32, 150, 140));
    // The gradient covers the whole pixmap, so its uninitialised contents never show.
    p.fillRect(pixmap.rect(), sky);

    // A disc seen at an angle: the catalogue's media.
    const QPointF centre(w * 0.5, h * 0.34);
    const qreal radius = w * 0.36;
    DrawEmblemDisc(p, centre, radius, {0.12, 60, 0.14, QColor(14, 30, 74)});

    // Sound waves rising from the bottom: the streaming side.
    for (int i = 0; i < 4; ++i) {
        QPainterPath wave;
        // The four baselines sit at 0.72, 0.785, 0.85 and 0.915 of the height.
        const qreal base = h * (0.72 + 0.065 * i);
        wave.moveTo(0, base);
        for (qreal x = 0; x <= w; x += 2) {
            // 6.2831853 is two pi, so each line has 1.5 periods across the width, shifted 0.9
            // radians per line. The amplitude falls 5, 4, 3, 2 and the alpha falls 150, 120, 90,
            // 60.
            const qreal phase = x / w * 6.2831853 * 1.5 + i * 0.9;
            wave.lineTo(x, base + std::sin(phase) * (5.0 - i));
        }
        p.setPen(QPen(QColor(255, 255, 255, 150 - i * 30), 1.6));
        p.drawPath(wave);
    }

    // A play mark on the disc's edge.
    QPainterPath play;
    const QPointF tip(w * 0.78, h * 0.56);
    play.moveTo(tip);
    // Both legs use the width, so the triangle keeps its proportions whatever the height is.
    play.lineTo(tip + QPointF(-w * 0.16, -w * 0.1));
    play.lineTo(tip + QPointF(-w * 0.16, w * 0.1));
    play.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 200, 60));
    p.drawPath(play);

    // The pen is reset and the brush cleared so the border is outlined, not filled over the
    // picture.
    p.setPen(QPen(QColor(0, 0, 0, 120), 1.0));
    p.setBrush(Qt::NoBrush);
    // Offsetting by half a pixel puts the 1-pixel pen on pixel centres along the edges.
    p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
    return pixmap;
}
