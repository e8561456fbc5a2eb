/*
 * Each driver's 5 ms timer calls the static Dispatch. Dispatch finds the active modal or popup
 * window and offers it to the drivers, newest first. TakeStep uses up the front step when it fits
 * and queues that step's act as a zero-delay single shot; actPending_ stops every driver until
 * that shot has run. When no step fits, a kClose driver closes the window and ends the search,
 * while a kLeaveOpen driver passes it to older drivers. Remember records each window met and sets
 * lastMet_, which is cleared when the dialog finishes or the menu hides.
 */
#include "ModalDialogDriver.h"

#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <algorithm>

#include "ShownAsMarkup.h"

std::vector<ModalDialogDriver*> ModalDialogDriver::drivers_;
bool ModalDialogDriver::actPending_ = false;

ModalDialogDriver::ModalDialogDriver(std::vector<Act> answers, OtherWindows others, std::chrono::milliseconds limit)
    : others_(others), deadline_(std::chrono::steady_clock::now() + limit), timer_(new QTimer) {
  for (Act& answer : answers) steps_.push_back({nullptr, std::move(answer)});
  drivers_.push_back(this);
  timer_->setInterval(5);
  // Every driver's timer calls the same static Dispatch, so with several drivers it runs once per
  // timer per tick.
  QObject::connect(timer_.get(), &QTimer::timeout, [] { Dispatch(); });
  timer_->start();
}

ModalDialogDriver::~ModalDialogDriver() { std::erase(drivers_, this); }

void ModalDialogDriver::Then(Fits fits, Act act) { steps_.push_back({std::move(fits), std::move(act)}); }

void ModalDialogDriver::ThenTitled(const QString& title, Act act) {
  Then([title](QWidget* window) { return window->windowTitle() == title; }, std::move(act));
}

bool ModalDialogDriver::Expired() const { return std::chrono::steady_clock::now() >= deadline_; }

void ModalDialogDriver::Dispatch() {
  // While an act is queued no window is examined, so one window is never taken by two steps.
  if (actPending_) return;
  QWidget* window = QApplication::activeModalWidget();
  // Popup menus are not modal widgets, so they are looked for second.
  if (!window) window = QApplication::activePopupWidget();
  if (!window || !window->isVisible()) return;
  for (auto driver = drivers_.rbegin(); driver != drivers_.rend(); ++driver) {
    // An expired driver neither acts nor closes windows, but an older one still may.
    if ((*driver)->Expired()) continue;
    if ((*driver)->TakeStep(window)) return;
    if ((*driver)->others_ == OtherWindows::kClose) {
      (*driver)->CloseUnasked(window);
      return;
    }
  }
}

bool ModalDialogDriver::TakeStep(QWidget* window) {
  if (steps_.empty()) return false;
  const Step& step = steps_.front();
  // A step without fits takes any window except lastMet_, that is, not the one just handled while
  // it stays open.
  if (step.fits ? !step.fits(window) : window == lastMet_) return false;
  Remember(window, false);
  // The act is moved out before pop_front destroys the step.
  Act act = std::move(steps_.front().act);
  steps_.pop_front();
  // Acting may open a nested modal loop; run it outside this timer's slot so
  // that the drivers keep ticking inside that loop.
  actPending_ = true;
  // The QPointers skip the act if the window closed or the driver's timer was destroyed before the
  // shot runs; actPending_ is cleared either way.
  QTimer::singleShot(0, qApp, [act, target = QPointer<QWidget>(window), alive = QPointer<QTimer>(timer_.get())] {
    actPending_ = false;
    if (target && alive) act(target);
  });
  return true;
}

void ModalDialogDriver::CloseUnasked(QWidget* window) {
  // A window already closed once is not recorded again while it is still showing.
  if (window == lastMet_) return;
  Remember(window, true);
  // The window is the context object, so the deferred close is dropped if the window is deleted
  // first.
  QTimer::singleShot(0, window, [window] { window->close(); });
}

void ModalDialogDriver::Remember(QWidget* window, bool unexpected) {
  lastMet_ = window;
  // The same window may open again at once (dialogs are made only once).
  if (auto* dialog = qobject_cast<QDialog*>(window)) {
    // A single-shot connection removes itself after one signal; timer_ as context drops it if the
    // driver ends first.
    QObject::connect(
        dialog, &QDialog::finished, timer_.get(), [this] { lastMet_ = nullptr; }, Qt::SingleShotConnection);
  } else if (auto* menu = qobject_cast<QMenu*>(window)) {
    QObject::connect(
        menu, &QMenu::aboutToHide, timer_.get(), [this] { lastMet_ = nullptr; }, Qt::SingleShotConnection);
  }
  // Class name and title are recorded for every window, text only for message boxes and input
  // dialogs.
  MetModal met{QString::fromLatin1(window->metaObject()->className()), window->windowTitle(), {}};
  if (auto* box = qobject_cast<QMessageBox*>(window)) {
    met.text = box->text();
    met.markup = ShownAsMarkup(box->textFormat(), box->text());
  }
  if (auto* input = qobject_cast<QInputDialog*>(window)) met.text = input->labelText();
  if (unexpected) met.className += QStringLiteral(" (unexpected)");
  met_.push_back(met);
}
