// Helpers of the manager's GUI tests: a private working folder, answers for
// the modal dialog driver, mouse drags, and small file helpers.
#pragma once

#include <QAccessible>
#include <QMessageBox>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ModalDialogDriver.h"
#include "ShownAsMarkup.h"
#include "TemporaryFolder.h"

class MainWindow;

// Makes a fresh temporary folder the working directory for the test's life.
class WorkFolder {
 public:
  WorkFolder();
  ~WorkFolder();
  std::string Path() const { return folder_.Path().string(); }

 private:
  TemporaryFolder folder_{"varnel-manager-ui"};
  std::string previous_;
};

// Answers for the usual boxes.
ModalDialogDriver::Act PressButton(QMessageBox::StandardButton button);
ModalDialogDriver::Act TypeAndAccept(const QString& text);  // an input box
ModalDialogDriver::Act PressKey(Qt::Key key);

// Creates the main window in the working folder and shows it.
std::unique_ptr<MainWindow> OpenMainWindow();

// What assistive technology reads of the widget.
QString AccessibleText(QWidget* widget, QAccessible::Text text);

// A left-button drag with real mouse events from a point of one widget to a
// point of another (both in the same window).
void DragWithMouse(QWidget* from, QPoint fromPoint, QWidget* to, QPoint toPoint);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
std::vector<std::string> FolderListing();  // sorted, "." files included
