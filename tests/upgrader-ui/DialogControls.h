// The upgrader's dialogs name their controls by number ("id1000"): finding,
// clicking and typing into them the way the user would.
#pragma once

#include <QWidget>

// Helpers on a dialog found by control number.
template <class T>
T* Control(QWidget* dialog, int id) {
  return dialog->findChild<T*>(QStringLiteral("id%1").arg(id));
}
void Click(QWidget* dialog, int id);
// A key pressed where the keyboard focus of that window is.
void PressKey(QWidget* window, Qt::Key key);
