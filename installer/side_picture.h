#pragma once
// The picture at the left of every wizard page, drawn here rather than shipped as a file.
#include <QPixmap>
#include <QSize>

QPixmap SidePicture(QSize size);
