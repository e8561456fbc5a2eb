// The "About" box: the program's name and version, the terms of use and the
// change log.
#pragma once

#include "OkOnlyDialog.h"

class GradientButton;
class QPlainTextEdit;

class AboutBox : public OkOnlyDialog {
  Q_OBJECT
 public:
  explicit AboutBox(QWidget* parent = nullptr);

  QPlainTextEdit* aboutText = nullptr;
  GradientButton* okButton = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
};

QStringList AboutLines();
