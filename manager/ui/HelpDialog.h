// The help window ("Contents"): brief instructions, editable for the session.
#pragma once

#include <QDialog>

class GradientButton;
class GradientPanel;
class QPlainTextEdit;

class HelpDialog : public QDialog {
  Q_OBJECT
 public:
  explicit HelpDialog(QWidget* parent = nullptr);

  QPlainTextEdit* helpText = nullptr;
  GradientButton* okButton = nullptr;

 protected:
  // The window has no cancel button, so Escape leaves it open.
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  GradientPanel* buttonStrip_ = nullptr;
};

// The lines of the help text, in order.
QStringList HelpLines();
