#pragma once
// The catalogue's disc, drawn in the installer's side picture and in the launcher's emblem.
#include <QColor>
#include <QPainter>
#include <QPointF>

// How the emblem's disc is drawn: the grooves' spacing and strength and the hub, which each
// picture tunes to its own size and background.
struct DiscStyle {
    qreal ringStep;   // groove spacing, as a fraction of the radius
    int ringAlpha;    // groove opacity, 0..255
    qreal hubRadius;  // hub size, as a fraction of the radius
    QColor hub;       // hub fill
};

// Draws the disc (shine, grooves and hub) centred on `centre`.
void DrawEmblemDisc(QPainter& p, const QPointF& centre, qreal radius, const DiscStyle& style);
