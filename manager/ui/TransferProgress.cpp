#include "TransferProgress.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStatusBar>
#include <thread>

#include "TransferControl.h"

namespace {

constexpr int kTickMs = 250;

bool IsInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}

}  // namespace

TransferProgress::TransferProgress(QStatusBar* statusBar) : QObject(statusBar) {
  progressLabel = new QLabel(statusBar);
  progressLabel->setObjectName(QStringLiteral("transferProgress"));
  progressLabel->setTextFormat(Qt::PlainText);
  progressLabel->hide();
  cancelButton = new QPushButton(QStringLiteral("Cancel"), statusBar);
  cancelButton->setObjectName(QStringLiteral("transferCancel"));
  cancelButton->setToolTip(QStringLiteral("Stop talking to the device (Escape)"));
  cancelButton->setAccessibleName(QStringLiteral("Cancel the transfer"));
  cancelButton->setFocusPolicy(Qt::StrongFocus);
  cancelButton->hide();
  statusBar->addPermanentWidget(progressLabel);
  statusBar->addPermanentWidget(cancelButton);
  connect(cancelButton, &QPushButton::clicked, this, [this] { Cancel(); });
  ticker_.setInterval(kTickMs);
  connect(&ticker_, &QTimer::timeout, this, [this] { ShowProgress(); });
}

TransferProgress::~TransferProgress() {
  if (Running()) qApp->removeEventFilter(this);
}

void TransferProgress::Run(const std::function<void()>& exchange, TransferControl& control) {
  Begin(control);
  QEventLoop loop;
  std::thread worker([&exchange, &loop] {
    exchange();
    QMetaObject::invokeMethod(
        &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
  });
  loop.exec();
  // The loop also ends when the application is told to quit: the exchange
  // is then cancelled rather than waited for to its time-out.
  control.RequestCancel();
  worker.join();
  End();
}

void TransferProgress::Cancel() {
  if (!control_ || control_->CancelRequested()) return;
  control_->RequestCancel();
  cancelButton->setEnabled(false);
  ShowProgress();
}

void TransferProgress::Begin(TransferControl& control) {
  control_ = &control;
  elapsed_.start();
  // The window's own focus: the box that asked before the exchange may
  // still hold the application's.
  focusBefore_ = cancelButton->window()->focusWidget();
  cancelButton->setEnabled(true);
  cancelButton->show();
  progressLabel->show();
  ShowProgress();
  cancelButton->setFocus(Qt::OtherFocusReason);
  // The hour-glass becomes the busy pointer: the Cancel button can be clicked.
  if (QApplication::overrideCursor()) QApplication::changeOverrideCursor(Qt::BusyCursor);
  qApp->installEventFilter(this);
  ticker_.start();
}

void TransferProgress::End() {
  ticker_.stop();
  qApp->removeEventFilter(this);
  if (QApplication::overrideCursor()) QApplication::changeOverrideCursor(Qt::WaitCursor);
  cancelButton->hide();
  progressLabel->hide();
  progressLabel->clear();
  control_ = nullptr;
  if (focusBefore_) focusBefore_->setFocus(Qt::OtherFocusReason);
  emit Finished();
}

// "3 s", then what has gone each way once the device answers.
void TransferProgress::ShowProgress() {
  if (!control_) return;
  if (control_->CancelRequested()) {
    progressLabel->setText(QStringLiteral("Cancelling..."));
    return;
  }
  const QLocale locale;
  QString text = QString::number(elapsed_.elapsed() / 1000) + QStringLiteral(" s");
  if (control_->BytesSent() > 0)
    text += QStringLiteral(", ") + locale.toString(qint64(control_->BytesSent())) + QStringLiteral(" bytes sent");
  if (control_->BytesReceived() > 0)
    text +=
        QStringLiteral(", ") + locale.toString(qint64(control_->BytesReceived())) + QStringLiteral(" bytes received");
  progressLabel->setText(text);
}

bool TransferProgress::ReachesCancelButton(QObject* watched) const {
  for (QObject* object = watched; object; object = object->parent())
    if (object == cancelButton) return true;
  return false;
}

// While the exchange runs, the user can only cancel it: Escape anywhere, or
// the Cancel button by mouse or keyboard. Painting and timers go on.
bool TransferProgress::eventFilter(QObject* watched, QEvent* event) {
  if (!IsInput(event->type())) return false;
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    Cancel();
    return true;
  }
  if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
    return false;  // so that the key press itself arrives
  return !ReachesCancelButton(watched);
}
