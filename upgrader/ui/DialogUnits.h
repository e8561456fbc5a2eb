// The windows were laid out in dialog units of an 8-point "MS Sans Serif"
// dialog; this is the one place that turns those units into pixels.
#pragma once

#include <QRect>
#include <QSize>

namespace kivui {

// About 1.5 pixels per horizontal and 1.625 per vertical dialog unit.
int HorizontalUnits(int units);
int VerticalUnits(int units);

QRect DialogRect(int x, int y, int width, int height);
QSize DialogSize(int width, int height);

}  // namespace kivui
