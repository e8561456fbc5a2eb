// Helpers of the manager's GUI tests: a private working folder, answering
// modal boxes and dialogs from a script, mouse drags, and small file helpers.
#pragma once

#include <QMessageBox>
#include <QPoint>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class MainWindow;

// Makes a fresh temporary folder the working directory for the test's life.
class WorkFolder {
 public:
  WorkFolder();
  ~WorkFolder();
  std::string Path() const { return dir_.path().toStdString(); }

 private:
  QTemporaryDir dir_;
  std::string previous_;
};

// One modal window the script met: its title and text, and what was done.
struct MetModal {
  QString className;
  QString title;
  QString text;
  bool markup = false;  // a message box that reads its text as rich text
};

// Whether a label or message box with this format shows text as markup.
bool ShownAsMarkup(Qt::TextFormat format, const QString& text);

// Answers the modal windows that open while it lives, in order: each answer
// gets the modal window and acts on it (type, press a button). Modal windows
// beyond the script are closed and recorded as unexpected. While scripts
// are nested, only the newest one acts.
class ModalScript {
 public:
  using Answer = std::function<void(QWidget*)>;
  explicit ModalScript(std::vector<Answer> answers = {});
  ~ModalScript();
  const std::vector<MetModal>& Met() const { return met_; }
  size_t Unanswered() const { return answers_.size() - next_; }

 private:
  void Poll();
  std::vector<Answer> answers_;
  size_t next_ = 0;
  std::vector<MetModal> met_;
  QWidget* lastSeen_ = nullptr;
  std::unique_ptr<class QTimer> timer_;
  // Only the newest script answers; an older one waits until it is gone.
  ModalScript* outer_ = nullptr;
  static ModalScript* active_;
};

// Answers for the usual boxes.
ModalScript::Answer PressButton(QMessageBox::StandardButton button);
ModalScript::Answer TypeAndAccept(const QString& text);  // an input box
ModalScript::Answer PressKey(Qt::Key key);

// Creates the main window in the working folder and shows it.
std::unique_ptr<MainWindow> OpenMainWindow();

// A left-button drag with real mouse events from a point of one widget to a
// point of another (both in the same window).
void DragWithMouse(QWidget* from, QPoint fromPoint, QWidget* to, QPoint toPoint);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
std::vector<std::string> FolderListing();  // sorted, "." files included
