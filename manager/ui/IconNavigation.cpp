/*
 * Chooses where the keyboard focus goes among a panel's icons: Neighbour scores each visible icon
 * lying in an arrow's direction, and First picks the one nearest the panel's corner. Both skip
 * hidden icons, give nullptr when none qualifies and keep the earlier icon on a tie.
 */
#include "IconNavigation.h"

#include <QWidget>
#include <cstdlib>
#include <limits>

#include "MovableIcon.h"

namespace {

// The centre of an icon's picture, in its panel.
QPoint PictureCentre(const QWidget* icon) { return MovableIcon::PictureRect().center() + icon->pos(); }

// How far candidate lies along the arrow's direction (> 0 when it lies that
// way at all) and across it.
bool Offsets(const QPoint& delta, Qt::Key arrow, int& along, int& across) {
  switch (arrow) {
    case Qt::Key_Left:
      along = -delta.x(), across = delta.y();
      break;
    case Qt::Key_Right:
      along = delta.x(), across = delta.y();
      break;
    case Qt::Key_Up:
      along = -delta.y(), across = delta.x();
      break;
    case Qt::Key_Down:
      along = delta.y(), across = delta.x();
      break;
    default:
      return false;
  }
  across = std::abs(across);
  // Only the sideways distance counts; a candidate with along of zero, level with the origin, is
  // never chosen.
  return along > 0;
}

}  // namespace

QWidget* IconNavigation::Neighbour(const std::vector<QWidget*>& icons, const QWidget* from, Qt::Key arrow) {
  QWidget* best = nullptr;
  long bestScore = std::numeric_limits<long>::max();
  const QPoint origin = PictureCentre(from);
  for (QWidget* icon : icons) {
    if (icon == from || icon->isHidden()) continue;
    int along = 0;
    int across = 0;
    if (!Offsets(PictureCentre(icon) - origin, arrow, along, across)) continue;
    // Long arithmetic keeps the doubled offset from overflowing; going Right from (100,100), an
    // icon at (160,130) scores 60+60=120 and loses to one at (200,100), which scores 100.
    const long score = long(along) + 2L * long(across);
    if (score < bestScore) {
      bestScore = score;
      best = icon;
    }
  }
  return best;
}

QWidget* IconNavigation::First(const std::vector<QWidget*>& icons) {
  QWidget* first = nullptr;
  long bestDistance = std::numeric_limits<long>::max();
  for (QWidget* icon : icons) {
    if (icon->isHidden()) continue;
    const long distance = long(icon->x()) * icon->x() + long(icon->y()) * icon->y();
    if (distance < bestDistance) {
      bestDistance = distance;
      first = icon;
    }
  }
  return first;
}
