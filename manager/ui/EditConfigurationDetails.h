// The "Configuration Details" dialog: the name of a configuration.
#pragma once

#include <QDialog>

class QLineEdit;
class TXiButton;
class TXiPanel;

class TEditConfiguration : public QDialog {
  Q_OBJECT
 public:
  explicit TEditConfiguration(QWidget* parent = nullptr);

  QLineEdit* Configuration_Name = nullptr;
  TXiButton* XiButton1 = nullptr;  // Ok
  TXiButton* XiButton2 = nullptr;  // Cancel

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  TXiPanel* XiPanel1 = nullptr;
};
