/*
 * Implements the GUI test helpers. WorkFolder moves the process's working directory into a
 * temporary folder and moves it back when it goes out of scope. Three factories build the answers
 * that a ModalDialogDriver applies to each modal it meets. The remaining helpers open the main
 * window, drive a real mouse drag, read or list files and report a widget's accessible text.
 * ReadFile, WriteFile, FileExists and FolderListing use the paths as given, so relative paths
 * resolve inside the WorkFolder's folder only while a WorkFolder is alive.
 */
#include "ManagerTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QInputDialog>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "MainWindow.h"

WorkFolder::WorkFolder() {
  // folder_ is declared before previous_, so the temporary folder already exists here. The old
  // directory is recorded before the switch so the destructor can return to it.
  previous_ = std::filesystem::current_path().string();
  std::filesystem::current_path(folder_.Path());
}

WorkFolder::~WorkFolder() { std::filesystem::current_path(previous_); }

ModalDialogDriver::Act PressButton(QMessageBox::StandardButton button) {
  return [button](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    // If the modal is not a message box, or it has no such button, the modal is closed instead so
    // that it does not stay open.
    if (box && box->button(button))
      box->button(button)->click();
    else
      modal->close();
  };
}

ModalDialogDriver::Act TypeAndAccept(const QString& text) {
  return [text](QWidget* modal) {
    auto* edit = modal->findChild<QLineEdit*>();
    if (edit) {
      edit->setFocus();
      // All existing text is selected first so the typed text replaces any default name rather
      // than being appended to it.
      edit->selectAll();
      QTest::keyClicks(edit, text);
      QTest::keyClick(edit, Qt::Key_Return);
    } else {
      modal->close();
    }
  };
}

ModalDialogDriver::Act PressKey(Qt::Key key) {
  return [key](QWidget* modal) {
    // Keys go to the widget that has focus inside the modal, or to the modal itself when no child
    // has focus.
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
  // Maps toPoint to window coordinates and then into from's coordinates, which is correct only
  // while both widgets share one window. Every later event is sent to from, the widget that got
  // the press.
  const QPoint inFrom = from->mapFrom(from->window(), to->mapTo(to->window(), toPoint));
  // A move halfway along, before the final move, gives the widgets motion between the press and
  // the target, as a hand-made drag would.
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
  // Lists only the top level of the working directory. Sorting makes comparisons with an expected
  // vector independent of directory order.
  for (const auto& entry : std::filesystem::directory_iterator(".")) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

QString AccessibleText(QWidget* widget, QAccessible::Text text) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
  // A widget without an accessibility interface yields a marker text, so an assertion fails on
  // readable text instead of on an empty string.
  return accessible ? accessible->text(text) : QStringLiteral("(no interface)");
}
