// A modeless window with a progress bar (control 1010) and a Cancel button
// (control 2). Cancel, Escape and the close box all call the cancel handler,
// which ends the upgrade; the program closes the window with Dismiss(), which
// does not count as Cancel.
#pragma once

#include <functional>

#include "TemplateDialog.h"

namespace kivui {

class ProgressBar;

class ProgressWindow : public TemplateDialog {
  Q_OBJECT

 public:
  ProgressWindow(int widthUnits, int heightUnits, const QString& caption);

  void SetCancelHandler(std::function<void()> handler);
  void SetRange(int rangeMax);
  void SetPosition(int position);
  ProgressBar* Bar() const { return bar_; }

  // Hides the window without running the cancel handler.
  void Dismiss();

  // Escape and the close box arrive here.
  void reject() override;

 protected:
  void PlaceBar(int x, int y, int width, int height);
  void PlaceCancel(int x, int y, int width, int height);

 private:
  ProgressBar* bar_ = nullptr;
  std::function<void()> cancelHandler_;
  bool dismissed_ = false;
};

}  // namespace kivui
