// The upgrader's windows on Qt. The flow and the TFTP listener call in from
// their own threads; every call is carried over to the GUI thread, where the
// widgets live. Modal windows and opening or closing a progress window block
// the caller until the GUI thread has done it; bar positions and titles are
// coalesced, so a fast transfer posts at most one pending update per window
// however many blocks it reports, and a window takes them at most once per
// kProgressUpdateInterval: a transfer then runs at the network's speed rather
// than the speed of repainting. The last value reported is always shown
// (at the latest one interval later, or when the window closes). A position
// that draws the same pixels as the one the window shows does not wake the
// GUI thread at all; the window takes it with the next update or when it
// closes. A window told to move its bar on its own does so on a timer of the
// GUI thread, a frame whenever the bar can show kAnimationPixels more but no
// more often than kAnimationFrame, until the next position, range or close.
//
// Once the user has cancelled, the GUI thread shows "Upgrade Failed: User
// Abort" and ends the process; a core thread that calls in meanwhile is held
// until then, so that nothing else shows up and the flow cannot end the
// process before the user has seen the message.
#pragma once

#include <QObject>
#include <QTimer>
#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "ProgressBar.h"
#include "UpgradeUi.h"

namespace kivui {

class ProgressWindow;

class QtUpgradeUi : public QObject, public UpgradeUi {
  Q_OBJECT

 public:
  // Smooth to the eye, and a small share of the GUI thread's time.
  static constexpr std::chrono::milliseconds kProgressUpdateInterval{30};
  // Of a bar that moves on its own. Each frame costs the GUI thread about
  // 0.4 ms (timer, repaint, sending the pixels to the X server): eight frames
  // a second keep a waiting window well under half a percent of a core.
  static constexpr std::chrono::milliseconds kAnimationFrame{125};
  static constexpr int kAnimationPixels = 2;

  // Create on the GUI thread.
  QtUpgradeUi();
  ~QtUpgradeUi() override;

  int WarningDialog(const std::string& productName) override;
  int AddressDialog(const AddressPrompt& prompt, const std::function<bool(const AddressEntry&)>& accept) override;
  using UpgradeUi::PasswordDialog;
  std::optional<PasswordEntry> PasswordDialog(const PasswordPrompt& prompt) override;
  int ConfirmDialog(const UpgradeConfirmation& confirmation) override;
  void SuccessDialog(const std::string& deviceAddress, const std::string& version) override;
  void ShowUpgradeError(const std::string& text) override;

  void OpenProgress(Progress window, const std::string& title, int rangeMax) override;
  void OpenDownloadWait(const std::string& title, int rangeMax, uint16_t servedPort) override;
  bool AnimateProgress(Progress window, std::function<int(uint32_t)> positionAt, uint32_t msPerStep) override;
  void SetProgressRange(Progress window, int rangeMax) override;
  void SetProgressPosition(Progress window, int position) override;
  void SetProgressTitle(Progress window, const std::string& title) override;
  void CloseProgress(Progress window) override;

  // The open progress window of that kind, or nullptr. GUI thread only.
  ProgressWindow* Window(Progress window) const;

 private:
  struct ProgressSlot {
    std::unique_ptr<ProgressWindow> window;  // GUI thread only
    std::mutex mutex;                        // guards what follows
    int position = 0;
    std::string title;
    bool positionChanged = false;
    bool titleChanged = false;
    bool updatePosted = false;
    std::optional<BarScale> scale;         // of the open window's bar
    std::optional<BarScale::Drawn> shown;  // what the window's bar shows
    bool animated = false;                 // every position then ends the animation
    QTimer animation;                      // GUI thread only, as what follows
    std::function<int(uint32_t)> positionAt;
    std::chrono::steady_clock::time_point lastApplied;  // GUI thread only
  };

  // Opens the window `make` builds (on the GUI thread) in the slot of `window`.
  void Open(Progress window, int rangeMax, std::function<std::unique_ptr<ProgressWindow>()> make);
  bool OnGuiThread() const;
  int RunOnGuiThread(const std::function<int()>& work);
  void PostUpdate(Progress window);
  void ApplyUpdateInTime(Progress window);
  void ApplyUpdate(Progress window);
  void StartAnimation(Progress window, std::function<int(uint32_t)> positionAt, uint32_t msPerStep);
  void AnimationFrame(Progress window);
  void StopAnimation(Progress window);
  void AbortFromGui();
  void HoldIfAborting() const;
  ProgressSlot& Slot(Progress window) { return slots_[static_cast<int>(window)]; }

  std::array<ProgressSlot, 3> slots_;
  std::atomic<bool> aborting_{false};
};

}  // namespace kivui
