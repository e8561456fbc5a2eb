/*
 * Returns the first icon, in MainWindow::Icons order, whose entry name is exactly equal.
 */
#include "IconNamed.h"

#include "EntryIcon.h"
#include "MainWindow.h"

EntryIcon* IconNamed(QWidget* panel, const std::string& name) {
  for (EntryIcon* icon : MainWindow::Icons(panel))
    if (icon->EntryName() == name) return icon;
  return nullptr;
}
