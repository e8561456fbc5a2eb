#include "ManagerTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <gtest/gtest.h>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "MainWindow.h"

WorkFolder::WorkFolder() {
  previous_ = std::filesystem::current_path().string();
  std::filesystem::current_path(dir_.path().toStdString());
}

WorkFolder::~WorkFolder() { std::filesystem::current_path(previous_); }

ModalScript* ModalScript::active_ = nullptr;

ModalScript::ModalScript(std::vector<Answer> answers)
    : answers_(std::move(answers)), timer_(new QTimer), outer_(active_) {
  active_ = this;
  timer_->setInterval(10);
  QObject::connect(timer_.get(), &QTimer::timeout, [this] { Poll(); });
  timer_->start();
}

ModalScript::~ModalScript() { active_ = outer_; }

void ModalScript::Poll() {
  if (active_ != this) return;
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal) modal = QApplication::activePopupWidget();
  if (!modal || modal == lastSeen_ || !modal->isVisible()) return;
  lastSeen_ = modal;
  // The same dialog may open again at once (they are created only once).
  if (auto* dialog = qobject_cast<QDialog*>(modal))
    QObject::connect(dialog, &QDialog::finished, timer_.get(), [this] { lastSeen_ = nullptr; },
                     Qt::SingleShotConnection);
  else if (auto* menu = qobject_cast<QMenu*>(modal))
    QObject::connect(menu, &QMenu::aboutToHide, timer_.get(), [this] { lastSeen_ = nullptr; },
                     Qt::SingleShotConnection);
  MetModal met{modal->metaObject()->className(), modal->windowTitle(), {}};
  if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    met.text = box->text();
    met.markup = ShownAsMarkup(box->textFormat(), box->text());
  }
  if (auto* input = qobject_cast<QInputDialog*>(modal)) met.text = input->labelText();
  met_.push_back(met);
  // Act after this timer slot returns, so the window is fully up.
  if (next_ < answers_.size()) {
    Answer answer = answers_[next_++];
    QTimer::singleShot(0, modal, [answer, modal] { answer(modal); });
  } else {
    met_.back().className += " (unexpected)";
    QTimer::singleShot(0, modal, [modal] { modal->close(); });
  }
}

bool ShownAsMarkup(Qt::TextFormat format, const QString& text) {
  return format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
}

ModalScript::Answer PressButton(QMessageBox::StandardButton button) {
  return [button](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (box && box->button(button)) box->button(button)->click();
    else modal->close();
  };
}

ModalScript::Answer TypeAndAccept(const QString& text) {
  return [text](QWidget* modal) {
    auto* edit = modal->findChild<QLineEdit*>();
    if (edit) {
      edit->setFocus();
      edit->selectAll();
      QTest::keyClicks(edit, text);
      QTest::keyClick(edit, Qt::Key_Return);
    } else {
      modal->close();
    }
  };
}

ModalScript::Answer PressKey(Qt::Key key) {
  return [key](QWidget* modal) {
    QWidget* focus = modal->focusWidget() ? modal->focusWidget() : modal;
    QTest::keyClick(focus, key);
  };
}

std::unique_ptr<MainWindow> OpenMainWindow() {
  auto window = std::make_unique<MainWindow>();
  window->show();
  if (!QTest::qWaitForWindowExposed(window.get())) ADD_FAILURE() << "the main window never showed";
  return window;
}

void DragWithMouse(QWidget* from, QPoint fromPoint, QWidget* to, QPoint toPoint) {
  QTest::mousePress(from, Qt::LeftButton, Qt::NoModifier, fromPoint);
  const QPoint inFrom = from->mapFrom(from->window(), to->mapTo(to->window(), toPoint));
  QTest::mouseMove(from, (fromPoint + inFrom) / 2);
  QTest::mouseMove(from, inFrom);
  QTest::mouseRelease(from, Qt::LeftButton, Qt::NoModifier, inFrom);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

std::vector<std::string> FolderListing() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}
