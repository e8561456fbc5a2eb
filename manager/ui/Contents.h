// The help window ("Contents"): brief instructions, editable for the session.
#pragma once

#include <QDialog>

class QPlainTextEdit;
class TXiButton;
class TXiPanel;

class TContentsForm : public QDialog {
  Q_OBJECT
 public:
  explicit TContentsForm(QWidget* parent = nullptr);

  QPlainTextEdit* Memo1 = nullptr;
  TXiButton* XiButton1 = nullptr;  // Ok

 protected:
  // The window has no cancel button, so Escape leaves it open.
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  TXiPanel* XiPanel1 = nullptr;
};

// The lines of the help text, in order.
QStringList HelpLines();
