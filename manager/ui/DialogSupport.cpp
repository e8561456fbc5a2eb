/*
 * Helpers the dialogs share: placing controls at designed pixel positions, centring a window on
 * its screen, and showing a message box whose text is plain text.
 */
#include "DialogSupport.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>

void PlaceControl(QWidget* control, int left, int top, int width, int height) {
  control->setGeometry(left, top, width, height);
}

QLabel* PlaceLabel(const QString& text, QWidget* parent, int left, int top, int width, int height) {
  auto* label = new QLabel(text, parent);
  PlaceControl(label, left, top, width, height);
  // adjustSize replaces the designed width and height with the label's size hint, so the width
  // passed in only sets the starting geometry.
  label->adjustSize();
  return label;
}

void CentreOnScreen(QWidget* window) {
  // Uses the primary screen when the window has no screen yet; if there is no screen at all, the
  // window is left where it is.
  const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  // For example, a window 315 pixels wide in an area 1920 wide starting at 0 is moved to x = (1920
  // − 315) / 2 = 802.
  window->move(area.left() + (area.width() - window->width()) / 2, area.top() + (area.height() - window->height()) / 2);
}

QMessageBox::StandardButton ExecMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                                           QMessageBox::StandardButtons buttons, QWidget* parent) {
  QMessageBox box(icon, title, text, buttons, parent);
  box.setTextFormat(Qt::PlainText);
  // exec returns the pressed standard button as an int, which is cast back to the enum here.
  return static_cast<QMessageBox::StandardButton>(box.exec());
}
