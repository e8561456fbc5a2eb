// The colour schemes the manager's windows paint their panels and buttons in:
// a vertical gradient from top to bottom, a text colour and a border colour.
#pragma once

#include <QColor>

enum class ColorScheme { Sun, Desert, Sky, NeoDesert, Silver, NeoSilver };

struct SchemeColors {
  QColor top;
  QColor bottom;
  QColor text;
  QColor border;
};

SchemeColors ColorsOf(ColorScheme scheme);
