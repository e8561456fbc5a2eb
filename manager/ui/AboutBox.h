// The "About" box: the program's name and version, the terms of use and the
// change log.
#pragma once

#include <QDialog>

class GradientButton;
class QPlainTextEdit;

class AboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit AboutBox(QWidget* parent = nullptr);

  QPlainTextEdit* aboutText = nullptr;
  GradientButton* okButton = nullptr;

 protected:
  // The box has no cancel button, so Escape leaves it open.
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
};

QStringList AboutLines();
