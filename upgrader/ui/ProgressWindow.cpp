/*
 * A modeless progress window on TemplateDialog. Cancel, Escape and the close box all go through
 * reject(), which hides the window and runs the cancel handler unless Dismiss() came first.
 * Subclasses place the bar and the button, and SetRange and SetPosition need PlaceBar to have run.
 */
#include "ProgressWindow.h"

#include <QPushButton>

#include "ProgressBar.h"

namespace kivui {

ProgressWindow::ProgressWindow(int widthUnits, int heightUnits, const QString& caption)
    : TemplateDialog(widthUnits, heightUnits, caption) {
  setModal(false);
}

void ProgressWindow::SetCancelHandler(std::function<void()> handler) { cancelHandler_ = std::move(handler); }

void ProgressWindow::SetRange(int rangeMax) { bar_->setRange(0, rangeMax); }

void ProgressWindow::SetPosition(int position) { bar_->setValue(position); }

void ProgressWindow::Dismiss() {
  dismissed_ = true;
  hide();
}

void ProgressWindow::reject() {
  // Once dismissed, a later reject does nothing, so the program's own closing never counts as
  // Cancel.
  if (dismissed_) return;
  hide();
  if (cancelHandler_) cancelHandler_();
}

void ProgressWindow::PlaceBar(int x, int y, int width, int height) { bar_ = AddProgressBar(1010, x, y, width, height); }

void ProgressWindow::PlaceCancel(int x, int y, int width, int height) {
  QPushButton* cancel = AddButton(2, x, y, width, height, QStringLiteral("Cancel"));
  SetDefaultButton(cancel);
  connect(cancel, &QPushButton::clicked, this, &ProgressWindow::reject);
}

}  // namespace kivui
