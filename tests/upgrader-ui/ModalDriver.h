// Plays the user at modal windows: each step waits until the active modal
// window fits it, then acts on that window. Bounded: after the time limit the
// driver stops acting and reports the steps it never reached.
#pragma once

#include <QObject>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <string>
#include <vector>

class ModalDriver : public QObject {
  Q_OBJECT

 public:
  using Ready = std::function<bool(QWidget*)>;
  using Act = std::function<void(QWidget*)>;

  explicit ModalDriver(int limitMs = 5000);
  void Then(Ready ready, Act act);
  // Shorthand: wait for a modal window whose title is `title`.
  void ThenTitled(const QString& title, Act act);
  int StepsLeft() const { return static_cast<int>(steps_.size()); }

 private:
  void Tick();

  struct Step {
    Ready ready;
    Act act;
  };
  std::deque<Step> steps_;
  QTimer timer_;
  int ticksLeft_;
  bool acting_ = false;
};

// Helpers on a dialog found by control number.
template <class T>
T* Control(QWidget* dialog, int id) {
  return dialog->findChild<T*>(QStringLiteral("id%1").arg(id));
}
void Click(QWidget* dialog, int id);
// A key pressed where the keyboard focus of that window is.
void PressKey(QWidget* window, Qt::Key key);
