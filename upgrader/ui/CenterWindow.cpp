/*
 * Places a window in the middle of its own screen, or of the primary screen when it has none,
 * using its frame size, then raises it.
 */
#include "CenterWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace kivui {

void CenterWindow(QWidget* window) {
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->geometry();
  const QSize size = window->frameGeometry().size();
  window->move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
  window->raise();
}

}  // namespace kivui
