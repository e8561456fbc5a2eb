// Plays the user at modal windows (dialogs, message boxes, popup menus) while
// it lives: each step waits until the active modal window fits it, then acts
// on that window, outside the timer's slot, so that a modal loop the act opens
// keeps the drivers going.
//
//   ModalDialogDriver driver({PressButton(QMessageBox::Yes)});  // the next window that opens
//   driver.ThenTitled("Error", [](QWidget* box) { ... });         // a window of that title
//   ... open the windows ...
//   EXPECT_EQ(driver.Met()[0].title, "Confirm");
//
// Several drivers may live at once; the newest is asked first. A window no
// step wants is closed (and recorded as unexpected) by the newest driver that
// closes other windows; a driver that leaves them open waits for its own.
// Bounded: after its time limit a driver stops acting.
#pragma once

#include <QString>
#include <QWidget>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QTimer;

// One modal window a driver met: its class, title and text.
struct MetModal {
  QString className;  // with " (unexpected)" when it was closed unasked
  QString title;
  QString text;         // a message box's text, an input box's label
  bool markup = false;  // a message box that reads its text as rich text
};

class ModalDialogDriver {
 public:
  using Fits = std::function<bool(QWidget*)>;
  using Act = std::function<void(QWidget*)>;
  enum class OtherWindows { kClose, kLeaveOpen };

  // answers: steps that each take the next modal window that opens.
  explicit ModalDialogDriver(std::vector<Act> answers = {}, OtherWindows others = OtherWindows::kClose,
                             std::chrono::milliseconds limit = std::chrono::seconds(60));
  ~ModalDialogDriver();
  ModalDialogDriver(const ModalDialogDriver&) = delete;
  ModalDialogDriver& operator=(const ModalDialogDriver&) = delete;

  // A step for the first modal window that fits.
  void Then(Fits fits, Act act);
  // A step for the first modal window with this title.
  void ThenTitled(const QString& title, Act act);

  size_t StepsLeft() const { return steps_.size(); }
  const std::vector<MetModal>& Met() const { return met_; }

 private:
  struct Step {
    Fits fits;  // none: any window not met just before
    Act act;
  };

  static void Dispatch();
  bool TakeStep(QWidget* window);
  void CloseUnasked(QWidget* window);
  void Remember(QWidget* window, bool unexpected);
  bool Expired() const;

  std::deque<Step> steps_;
  std::vector<MetModal> met_;
  const OtherWindows others_;
  const std::chrono::steady_clock::time_point deadline_;
  QWidget* lastMet_ = nullptr;  // until it closes: the same window opening again counts as new
  std::unique_ptr<QTimer> timer_;

  static std::vector<ModalDialogDriver*> drivers_;  // oldest first
  static bool actPending_;                          // an act is on its way: nobody else acts
};
