/*
 * A window holding only a bar with a Cancel button below it.
 */
#include "WaitDialog.h"

namespace kivui {

WaitDialog::WaitDialog(const QString& title) : ProgressWindow(186, 55, title) {
  PlaceBar(22, 10, 141, 14);
  PlaceCancel(65, 34, 50, 14);
}

}  // namespace kivui
