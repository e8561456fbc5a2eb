/*
 * Carries each UpgradeUi call from the core's threads to the GUI thread. Dialogs, opening and
 * closing go through RunOnGuiThread and block the caller, while positions, titles and ranges are
 * stored in the window's ProgressSlot under its mutex. PostUpdate queues at most one
 * ApplyUpdateInTime per slot, which applies the latest values no sooner than
 * kProgressUpdateInterval after the last update. Each slot keeps a copy of its bar's BarScale and
 * the Drawn state it shows, so that a core thread can drop a position that would draw the same
 * pixels. AbortFromGui sets aborting_, dismisses every window and calls UserAbort.
 */
#include "QtUpgradeUi.h"

#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <thread>

#include "AddressDialog.h"
#include "Clock.h"
#include "ConfirmDialog.h"
#include "DownloadWaitDialog.h"
#include "ErrorBox.h"
#include "PasswordDialog.h"
#include "SuccessDialog.h"
#include "UpgraderSettings.h"
#include "UploadProgressDialog.h"
#include "WaitDialog.h"
#include "WarningDialog.h"

namespace kivui {

QtUpgradeUi::QtUpgradeUi() {
  // One connection per slot; the lambda carries the window, so AnimationFrame serves all three.
  for (Progress window : {Progress::Wait, Progress::DownloadWait, Progress::UploadProgress}) {
    connect(&Slot(window).animation, &QTimer::timeout, this, [this, window] { AnimationFrame(window); });
  }
}

QtUpgradeUi::~QtUpgradeUi() = default;

bool QtUpgradeUi::OnGuiThread() const { return QThread::currentThread() == thread(); }

void QtUpgradeUi::HoldIfAborting() const {
  // Only core threads are held: the GUI thread must keep running its event loop.
  if (OnGuiThread()) return;
  while (aborting_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

int QtUpgradeUi::RunOnGuiThread(const std::function<int()>& work) {
  if (OnGuiThread()) return work();
  HoldIfAborting();
  int result = 0;
  // BlockingQueuedConnection waits until the lambda has run, which is why result and work can be
  // captured by reference. If the abort began while the call waited in the queue, work is skipped
  // and 0 is returned.
  QMetaObject::invokeMethod(
      this, [&] { result = aborting_.load() ? 0 : work(); }, Qt::BlockingQueuedConnection);
  // Held again afterwards, so a caller whose dialog started the abort does not go on.
  HoldIfAborting();
  return result;
}

void QtUpgradeUi::AbortFromGui() {
  aborting_.store(true);
  for (ProgressSlot& slot : slots_) {
    if (slot.window) slot.window->Dismiss();
  }
  UserAbort();
}

int QtUpgradeUi::WarningDialog(const std::string& productName) {
  return RunOnGuiThread([&productName] {
    kivui::WarningDialog dialog(QString::fromStdString(productName));
    return dialog.exec();
  });
}

// The entry starts with the last address accepted in an earlier run, and an
// accepted address is kept for the next one.
int QtUpgradeUi::AddressDialog(const AddressPrompt& prompt, const std::function<bool(const AddressEntry&)>& accept) {
  return RunOnGuiThread([&prompt, &accept] {
    AddressPrompt offered = prompt;
    // Only an empty offered address is filled from the settings; a caller's address wins.
    if (offered.offeredAddress.empty()) {
      offered.offeredAddress = UpgraderSettings::LastDeviceAddress().toStdString();
    }
    kivui::AddressDialog dialog(offered, [&accept](const AddressEntry& entry) {
      // Saved only when accept agrees, so a refused address never becomes the next run's default.
      if (!accept(entry)) return false;
      UpgraderSettings::SetLastDeviceAddress(QString::fromStdString(entry.deviceAddress));
      return true;
    });
    return dialog.exec();
  });
}

std::optional<PasswordEntry> QtUpgradeUi::PasswordDialog(const PasswordPrompt& prompt) {
  std::optional<PasswordEntry> entered;
  RunOnGuiThread([this, &entered, &prompt] {
    int result = 0;
    {
      kivui::PasswordDialog dialog(prompt);
      result = dialog.exec();
      if (result == 1) entered = dialog.Entered();
    }
    // Cancel (0) starts the abort here on the GUI thread; the calling core thread is then held by
    // HoldIfAborting after invokeMethod returns.
    if (result == 0) AbortFromGui();
    return result;
  });
  return entered;
}

int QtUpgradeUi::ConfirmDialog(const UpgradeConfirmation& confirmation) {
  return RunOnGuiThread([&confirmation] {
    kivui::ConfirmDialog dialog(confirmation);
    return dialog.exec();
  });
}

void QtUpgradeUi::SuccessDialog(const std::string& deviceAddress, const std::string& version) {
  RunOnGuiThread([&deviceAddress, &version] {
    kivui::SuccessDialog dialog(deviceAddress, version);
    dialog.exec();
    return 1;
  });
}

void QtUpgradeUi::ShowUpgradeError(const std::string& text) {
  const QString message = QString::fromStdString(text);
  // The text is converted on the calling thread, and the lambda holds its own copy.
  RunOnGuiThread([message] {
    ShowErrorBox(message);
    return 1;
  });
}

void QtUpgradeUi::OpenProgress(Progress window, const std::string& title, int rangeMax) {
  const QString caption = QString::fromStdString(title);
  Open(window, rangeMax, [window, caption]() -> std::unique_ptr<ProgressWindow> {
    switch (window) {
      case Progress::Wait:
        return std::make_unique<WaitDialog>(caption);
      case Progress::DownloadWait:
        return std::make_unique<DownloadWaitDialog>(caption);
      case Progress::UploadProgress:
        return std::make_unique<UploadProgressDialog>(caption);
    }
    return nullptr;
  });
}

void QtUpgradeUi::OpenDownloadWait(const std::string& title, int rangeMax, uint16_t servedPort) {
  const QString caption = QString::fromStdString(title);
  Open(Progress::DownloadWait, rangeMax,
       [caption, servedPort] { return std::make_unique<DownloadWaitDialog>(caption, servedPort); });
}

void QtUpgradeUi::Open(Progress window, int rangeMax, std::function<std::unique_ptr<ProgressWindow>()> make) {
  RunOnGuiThread([this, window, rangeMax, &make] {
    ProgressSlot& slot = Slot(window);
    {
      std::lock_guard<std::mutex> lock(slot.mutex);
      // Flags left from an earlier window are cleared, so its pending position or title never
      // reaches the new one.
      slot.positionChanged = slot.titleChanged = false;
    }
    StopAnimation(window);
    // The earlier window is dismissed without its cancel handler and replaced; the unique_ptr
    // frees it.
    if (slot.window) slot.window->Dismiss();
    slot.window = make();
    slot.window->SetCancelHandler([this] { AbortFromGui(); });
    slot.window->SetRange(rangeMax);
    slot.window->SetPosition(0);
    slot.window->show();
    std::lock_guard<std::mutex> lock(slot.mutex);
    // The scale is copied under the mutex so that core threads can compare positions without
    // touching the widget.
    slot.scale = slot.window->Bar()->Scale();
    slot.shown = slot.scale->At(0);
    return 1;
  });
}

bool QtUpgradeUi::AnimateProgress(Progress window, std::function<int(uint32_t)> positionAt, uint32_t msPerStep) {
  {
    ProgressSlot& slot = Slot(window);
    std::lock_guard<std::mutex> lock(slot.mutex);
    // While animated is set, SetProgressPosition always posts, because only ApplyUpdate stops the
    // timer.
    slot.animated = true;
    slot.positionChanged = false;  // a position still pending would end the animation
  }
  if (OnGuiThread()) {
    StartAnimation(window, std::move(positionAt), msPerStep);
    return true;
  }
  HoldIfAborting();
  // Queued without waiting; the flags above are already set for any position that follows.
  QMetaObject::invokeMethod(
      this,
      [this, window, positionAt = std::move(positionAt), msPerStep]() mutable {
        StartAnimation(window, std::move(positionAt), msPerStep);
      },
      Qt::QueuedConnection);
  return true;
}

// A frame whenever the bar can show kAnimationPixels more, at most every
// kAnimationFrame.
void QtUpgradeUi::StartAnimation(Progress window, std::function<int(uint32_t)> positionAt, uint32_t msPerStep) {
  ProgressSlot& slot = Slot(window);
  // A start that arrives after the window has closed does nothing.
  if (!slot.window) return;
  const BarScale& scale = slot.window->Bar()->Scale();
  const qint64 steps = std::max(1, scale.maximum - scale.minimum);
  // The time the bar needs to advance kAnimationPixels columns. Example: range 0..1000, 100 ms per
  // step, width 200 gives 1000*100*2/200 = 1000 ms, then clamped to between kAnimationFrame and
  // 1000 ms.
  const qint64 msPerMove = steps * msPerStep * kAnimationPixels / std::max(1, scale.width);
  slot.positionAt = std::move(positionAt);
  slot.animation.start(static_cast<int>(std::clamp<qint64>(msPerMove, kAnimationFrame.count(), 1000)));
}

void QtUpgradeUi::AnimationFrame(Progress window) {
  ProgressSlot& slot = Slot(window);
  if (!slot.window || !slot.positionAt) {
    StopAnimation(window);
    return;
  }
  const int position = slot.positionAt(GetClock().NowMs());
  // A negative position skips this frame and keeps the timer running.
  if (position < 0) return;
  slot.window->SetPosition(position);
  std::lock_guard<std::mutex> lock(slot.mutex);
  // Kept current so that, once the animation stops, SetProgressPosition compares with what the bar
  // draws.
  if (slot.scale) slot.shown = slot.scale->At(position);
}

void QtUpgradeUi::StopAnimation(Progress window) {
  ProgressSlot& slot = Slot(window);
  slot.animation.stop();
  slot.positionAt = nullptr;
  std::lock_guard<std::mutex> lock(slot.mutex);
  slot.animated = false;
}

void QtUpgradeUi::SetProgressRange(Progress window, int rangeMax) {
  {
    ProgressSlot& slot = Slot(window);
    std::lock_guard<std::mutex> lock(slot.mutex);
    // The copy follows at once, so core threads compare against the new range. Clearing shown
    // makes the next position post, since an empty shown never equals a Drawn.
    if (slot.scale) slot.scale->maximum = std::max(slot.scale->minimum, rangeMax);
    slot.shown.reset();
  }
  if (OnGuiThread()) {
    if (Slot(window).window) Slot(window).window->SetRange(rangeMax);
    return;
  }
  HoldIfAborting();
  QMetaObject::invokeMethod(
      this,
      [this, window, rangeMax] {
        if (Slot(window).window) Slot(window).window->SetRange(rangeMax);
      },
      Qt::QueuedConnection);
}

void QtUpgradeUi::SetProgressPosition(Progress window, int position) {
  ProgressSlot& slot = Slot(window);
  {
    std::lock_guard<std::mutex> lock(slot.mutex);
    // Stored and flagged even when nothing is posted, so that the next update or CloseProgress
    // takes it up.
    slot.position = position;
    slot.positionChanged = true;
    // Example: fill over columns 10..110 for 0..1000: positions 500 and 505 both end at column 60,
    // so 505 returns here without waking the GUI thread.
    if (slot.scale && !slot.animated && slot.shown == slot.scale->At(position)) return;
  }
  PostUpdate(window);
}

void QtUpgradeUi::SetProgressTitle(Progress window, const std::string& title) {
  ProgressSlot& slot = Slot(window);
  {
    std::lock_guard<std::mutex> lock(slot.mutex);
    slot.title = title;
    slot.titleChanged = true;
  }
  PostUpdate(window);
}

void QtUpgradeUi::PostUpdate(Progress window) {
  if (OnGuiThread()) {
    ApplyUpdate(window);
    return;
  }
  HoldIfAborting();
  ProgressSlot& slot = Slot(window);
  {
    std::lock_guard<std::mutex> lock(slot.mutex);
    if (slot.updatePosted) return;
    slot.updatePosted = true;
  }
  QMetaObject::invokeMethod(
      this, [this, window] { ApplyUpdateInTime(window); }, Qt::QueuedConnection);
}

// Until the update is applied, the core posts no other: the values it reports
// meanwhile are taken up when it is.
void QtUpgradeUi::ApplyUpdateInTime(Progress window) {
  // Example: last update at t, now t+10 ms: a single-shot timer applies it about 20 ms later; at
  // t+40 ms it is applied at once.
  const auto due = Slot(window).lastApplied + kProgressUpdateInterval;
  const auto now = std::chrono::steady_clock::now();
  if (now >= due) {
    ApplyUpdate(window);
    return;
  }
  // Rounded up so the timer never fires before the due time.
  QTimer::singleShot(std::chrono::ceil<std::chrono::milliseconds>(due - now), this,
                     [this, window] { ApplyUpdate(window); });
}

void QtUpgradeUi::ApplyUpdate(Progress window) {
  ProgressSlot& slot = Slot(window);
  int position = 0;
  std::string title;
  bool positionChanged = false, titleChanged = false;
  {
    std::lock_guard<std::mutex> lock(slot.mutex);
    slot.updatePosted = false;
    // Swapping reads and clears the flags in one step under the lock, with updatePosted already
    // cleared, so a change reported after this point posts anew.
    std::swap(positionChanged, slot.positionChanged);
    std::swap(titleChanged, slot.titleChanged);
    position = slot.position;
    title = slot.title;
    if (positionChanged && slot.scale) slot.shown = slot.scale->At(position);
  }
  slot.lastApplied = std::chrono::steady_clock::now();
  // A reported position ends any animation before it is shown; a title alone does not.
  if (positionChanged) StopAnimation(window);
  if (!slot.window) return;
  if (positionChanged) slot.window->SetPosition(position);
  if (titleChanged) slot.window->setWindowTitle(QString::fromStdString(title));
}

void QtUpgradeUi::CloseProgress(Progress window) {
  RunOnGuiThread([this, window] {
    // Pending values are applied first, so the last reported position and title reach the window
    // before it goes.
    ApplyUpdate(window);
    StopAnimation(window);
    ProgressSlot& slot = Slot(window);
    if (slot.window) {
      slot.window->Dismiss();
      slot.window.reset();
    }
    std::lock_guard<std::mutex> lock(slot.mutex);
    // With no scale, SetProgressPosition posts every position until a window opens again;
    // ApplyUpdate then finds no window and only clears flags.
    slot.scale.reset();
    slot.shown.reset();
    return 1;
  });
}

ProgressWindow* QtUpgradeUi::Window(Progress window) const { return slots_[static_cast<int>(window)].window.get(); }

}  // namespace kivui
