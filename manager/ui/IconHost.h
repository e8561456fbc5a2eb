// What a movable icon needs of the main window.
#pragma once

#include <QFont>
#include <QPixmap>

class IconHost {
 public:
  virtual ~IconHost() = default;
  virtual bool MoveMode() const = 0;
  virtual const QPixmap& IconPicture() const = 0;
  // One font for every caption: a font made for each icon would cost each
  // its own font data and a lookup of its glyphs' engine.
  virtual const QFont& CaptionFont() const = 0;
};
