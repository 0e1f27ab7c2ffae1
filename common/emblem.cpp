#include "common/emblem.h"

#include <QPen>
#include <QRadialGradient>

void DrawEmblemDisc(QPainter& p, const QPointF& centre, qreal radius, const DiscStyle& style) {
    QRadialGradient shine(centre - QPointF(radius * 0.3, radius * 0.3), radius * 1.4);
    shine.setColorAt(0.0, QColor(250, 250, 255));
    shine.setColorAt(0.5, QColor(170, 190, 230));
    shine.setColorAt(1.0, QColor(90, 110, 170));
    p.setPen(QPen(QColor(230, 240, 255), 1.0));
    p.setBrush(shine);
    p.drawEllipse(centre, radius, radius);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, style.ringAlpha), 1.0));
    for (qreal r = radius * 0.45; r < radius; r += radius * style.ringStep)
        p.drawEllipse(centre, r, r);
    p.setBrush(style.hub);
    p.setPen(QPen(QColor(200, 210, 240), 1.0));
    p.drawEllipse(centre, radius * style.hubRadius, radius * style.hubRadius);
}
