// A dialog closed only by its Ok button (or its close box): it has no Cancel,
// so Escape, which would cancel it, leaves it open.
#pragma once

#include <QDialog>

class OkOnlyDialog : public QDialog {
  Q_OBJECT
 public:
  using QDialog::QDialog;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};
