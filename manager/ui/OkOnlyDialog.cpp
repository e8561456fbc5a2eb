/*
 * The dialog swallows Escape so that only Ok closes it.
 */
#include "OkOnlyDialog.h"

#include <QKeyEvent>

void OkOnlyDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // The event is accepted and not passed on, so QDialog's own Escape handling, which rejects,
    // never runs.
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}
