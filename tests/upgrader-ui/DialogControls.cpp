/*
 * Clicks a push button found by control number, doing nothing when none is found, and presses keys
 * on the widget holding the window's focus.
 */
#include "DialogControls.h"

#include <QPushButton>
#include <QTest>

void Click(QWidget* dialog, int id) {
  QPushButton* button = Control<QPushButton>(dialog, id);
  if (button) QTest::mouseClick(button, Qt::LeftButton);
}

void PressKey(QWidget* window, Qt::Key key) {
  QWidget* target = window->focusWidget() ? window->focusWidget() : window;
  QTest::keyClick(target, key);
}
