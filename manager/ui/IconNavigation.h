// Where the arrow keys and Tab take the keyboard focus among the icons of a
// panel.
#pragma once

#include <Qt>
#include <vector>

class QWidget;

class IconNavigation {
 public:
  // The icon nearest to from in the direction of the arrow key, measured
  // between the centres of the icons' pictures, a step across the direction
  // counting twice a step along it; nullptr when no icon lies that way.
  static QWidget* Neighbour(const std::vector<QWidget*>& icons, const QWidget* from, Qt::Key arrow);
  // The icon Tab enters a panel at when none had the focus there before: the
  // one nearest to the panel's top-left corner.
  static QWidget* First(const std::vector<QWidget*>& icons);
};
