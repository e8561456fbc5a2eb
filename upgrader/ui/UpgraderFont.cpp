#include "UpgraderFont.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

namespace kivui {

void UseDialogFont() {
  // 8 points of "MS Sans Serif" are 11 pixels; the condensed DejaVu face sets
  // the windows' fixed line breaks within the same boxes at 10 pixels.
  const struct {
    const char* family;
    int pixelSize;
  } candidates[] = {
      {"MS Sans Serif", 11},          {"Microsoft Sans Serif", 11}, {"DejaVu Sans Condensed", 10},
      {"Liberation Sans Narrow", 11}, {"DejaVu Sans", 10},
  };
  const QStringList installed = QFontDatabase::families();
  for (const auto& candidate : candidates) {
    if (!installed.contains(QString::fromUtf8(candidate.family))) continue;
    QFont font(QString::fromUtf8(candidate.family));
    font.setPixelSize(candidate.pixelSize);
    QApplication::setFont(font);
    return;
  }
  QFont font = QApplication::font();
  font.setPixelSize(10);
  QApplication::setFont(font);
}

}  // namespace kivui
