/*
 * Drives modal windows from a 5 ms timer: steps queued by Then or ThenTitled run strictly in
 * order, each once the active modal widget is visible and the front step's ready test accepts it.
 * An action runs from a zero-delay single shot, so a nested modal loop it opens keeps the timer
 * ticking. Meanwhile acting_ holds back further steps. The timer stops when the steps or the tick
 * budget run out.
 */
#include "ModalDriver.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>

// The limit becomes a count of 5 ms ticks: the default 5000 ms gives 1000 ticks, and a limit under
// 5 ms gives 0, so the first tick stops the timer.
ModalDriver::ModalDriver(int limitMs) : ticksLeft_(limitMs / 5) {
  connect(&timer_, &QTimer::timeout, this, &ModalDriver::Tick);
  timer_.start(5);
}

void ModalDriver::Then(Ready ready, Act act) {
  steps_.push_back({std::move(ready), std::move(act)});
}

void ModalDriver::ThenTitled(const QString& title, Act act) {
  Then([title](QWidget* w) { return w->windowTitle() == title; }, std::move(act));
}

void ModalDriver::Tick() {
  if (--ticksLeft_ <= 0 || steps_.empty()) {
    timer_.stop();
    return;
  }
  // A step already handed to the single shot has not run yet; without this guard the same window
  // could match the next step before the first one acted.
  if (acting_) return;
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal || !modal->isVisible() || !steps_.front().ready(modal)) return;
  Act act = std::move(steps_.front().act);
  steps_.pop_front();
  // Acting may open a nested modal loop; run it outside this timer's slot so
  // that the driver keeps ticking inside that loop.
  QPointer<QWidget> target(modal);
  acting_ = true;
  QTimer::singleShot(0, this, [this, act, target] {
    acting_ = false;
    if (target) act(target);
  });
}

void Click(QWidget* dialog, int id) {
  QPushButton* button = Control<QPushButton>(dialog, id);
  if (button) QTest::mouseClick(button, Qt::LeftButton);
}

void PressKey(QWidget* window, Qt::Key key) {
  QWidget* target = window->focusWidget() ? window->focusWidget() : window;
  QTest::keyClick(target, key);
}
