/*
 * Maps each colour scheme to its four colours, in the field order of SchemeColors: gradient top,
 * gradient bottom, text and border.
 */
#include "ColorScheme.h"

SchemeColors ColorsOf(ColorScheme scheme) {
  switch (scheme) {
    case ColorScheme::Sun:
      return {QColor(255, 226, 120), QColor(232, 140, 32), QColor(60, 30, 0), QColor(170, 95, 20)};
    case ColorScheme::Desert:
      return {QColor(250, 240, 214), QColor(222, 196, 150), QColor(70, 50, 20), QColor(160, 130, 90)};
    case ColorScheme::Sky:
      return {QColor(226, 240, 255), QColor(150, 190, 236), QColor(16, 40, 80), QColor(90, 130, 190)};
    case ColorScheme::NeoDesert:
      return {QColor(255, 248, 230), QColor(214, 178, 120), QColor(60, 40, 10), QColor(150, 110, 60)};
    case ColorScheme::Silver:
      return {QColor(246, 246, 248), QColor(196, 198, 204), QColor(30, 30, 36), QColor(140, 142, 150)};
    case ColorScheme::NeoSilver:
      return {QColor(255, 255, 255), QColor(170, 174, 184), QColor(20, 20, 26), QColor(110, 114, 124)};
  }
  // Reached only for a value outside the enumerators, such as one cast from an integer, because
  // every listed case returns; it falls back to greys on white with black text.
  return {Qt::white, Qt::lightGray, Qt::black, Qt::gray};
}
