// The "About" box: the program's name and version, the terms of use and the
// change log.
#pragma once

#include <QDialog>

class QPlainTextEdit;
class TXiButton;

class TAboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit TAboutBox(QWidget* parent = nullptr);

  QPlainTextEdit* Memo1 = nullptr;
  TXiButton* XiButton1 = nullptr;  // Ok

 protected:
  // The box has no cancel button, so Escape leaves it open.
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
};

QStringList AboutLines();
