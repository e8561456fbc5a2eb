// What a movable icon needs of the main window.
#pragma once

#include <QPixmap>

class IconHost {
 public:
  virtual ~IconHost() = default;
  virtual bool MoveMode() const = 0;
  virtual const QPixmap& IconPicture() const = 0;
};
