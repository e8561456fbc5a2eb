// The window's side of a device exchange that runs on a worker thread: a
// Cancel button and a progress line in the status bar, input to the window
// held back meanwhile (so nothing the exchange's transfer relies on can
// change under it), Escape or Cancel to end the exchange, and the local
// event loop that keeps the window painting until the worker is done.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class QLabel;
class QPushButton;
class QStatusBar;
class TransferControl;

class TransferProgress : public QObject {
  Q_OBJECT
 public:
  // Adds its widgets, hidden, to the right end of statusBar.
  explicit TransferProgress(QStatusBar* statusBar);
  ~TransferProgress() override;

  // Runs exchange on a worker thread and returns once it has ended; events
  // are processed meanwhile. exchange must throw nothing.
  void Run(const std::function<void()>& exchange, TransferControl& control);
  bool Running() const { return control_ != nullptr; }
  // Asks the running exchange, if any, to end.
  void Cancel();

  QPushButton* cancelButton = nullptr;
  QLabel* progressLabel = nullptr;

 signals:
  // The exchange has ended and its widgets are hidden again.
  void Finished();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Begin(TransferControl& control);
  void End();
  void ShowProgress();
  bool ReachesCancelButton(QObject* watched) const;

  TransferControl* control_ = nullptr;
  QElapsedTimer elapsed_;
  QTimer ticker_;
  QPointer<QWidget> focusBefore_;
};
