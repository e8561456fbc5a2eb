/*
 * Converts dialog units to pixels at 1.5 across and 1.625 down, rounding halves away from zero:
 * 165 units wide gives 247.5, so 248 pixels.
 */
#include "DialogUnits.h"

#include <cmath>

namespace kivui {

int HorizontalUnits(int units) { return static_cast<int>(std::lround(units * 1.5)); }
int VerticalUnits(int units) { return static_cast<int>(std::lround(units * 1.625)); }

QRect DialogRect(int x, int y, int width, int height) {
  return QRect(HorizontalUnits(x), VerticalUnits(y), HorizontalUnits(width), VerticalUnits(height));
}

QSize DialogSize(int width, int height) { return QSize(HorizontalUnits(width), VerticalUnits(height)); }

}  // namespace kivui
