// The common frame of the upgrader's windows: a fixed-size window without
// owner, title bar and close box, with controls placed in dialog units and
// found again by their control number (object name "id<number>"). Every one
// centres itself on the screen when it opens.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kivui {

class ProgressBar;

// The windows' texts are kept with Windows line ends, as the device's users
// know them; on screen a line end is one line break.
QString ScreenText(const char* text);
QString ScreenText(const QString& text);

// The object name under which a control number is found.
QString ControlName(int id);

class TemplateDialog : public QDialog {
  Q_OBJECT

 public:
  TemplateDialog(int widthUnits, int heightUnits, const QString& caption);

 protected:
  void showEvent(QShowEvent* event) override;

  // Read-only text over several lines, without border.
  QPlainTextEdit* AddTextBox(int id, int x, int y, int width, int height, const QString& text);
  // The same for the windows' fixed texts, which are kept as UTF-8.
  QPlainTextEdit* AddTextBox(int id, int x, int y, int width, int height, const char* text);
  // Read-only one-line text; with or without border.
  QLineEdit* AddReadOnlyLine(int id, int x, int y, int width, int height, const QString& text, bool border);
  QLineEdit* AddEntry(int id, int x, int y, int width, int height, const QString& text);
  QLabel* AddLabel(int x, int y, int width, int height, const QString& text, Qt::Alignment alignment);
  QPushButton* AddButton(int id, int x, int y, int width, int height, const QString& text);
  ProgressBar* AddProgressBar(int id, int x, int y, int width, int height);
  // A line (wrapped when long) that draws the eye to a problem, under its
  // object name.
  QLabel* AddWarning(const QString& name, int x, int y, int width, int height, const QString& text);
  // The button that Enter presses when no other button has the focus.
  void SetDefaultButton(QPushButton* button);
};

}  // namespace kivui
