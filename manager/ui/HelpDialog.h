// The help window ("Contents"): brief instructions, editable for the session.
#pragma once

#include "OkOnlyDialog.h"

class GradientButton;
class GradientPanel;
class QPlainTextEdit;

class HelpDialog : public OkOnlyDialog {
  Q_OBJECT
 public:
  explicit HelpDialog(QWidget* parent = nullptr);

  QPlainTextEdit* helpText = nullptr;
  GradientButton* okButton = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  GradientPanel* buttonStrip_ = nullptr;
};

// The lines of the help text, in order.
QStringList HelpLines();
