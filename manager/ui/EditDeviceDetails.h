// The "Device Details" dialog: the name and the address of a device.
#pragma once

#include <QDialog>

class QLineEdit;
class TXiButton;
class TXiPanel;

class TEditDevice : public QDialog {
  Q_OBJECT
 public:
  explicit TEditDevice(QWidget* parent = nullptr);

  QLineEdit* Device_Name = nullptr;
  QLineEdit* DeviceAddress = nullptr;  // a host, or a host, ":" and a port
  TXiButton* XiButton1 = nullptr;      // Ok
  TXiButton* XiButton2 = nullptr;      // Cancel

 public slots:
  // Closes with OK only for an address the device can be reached at (or
  // none); otherwise says what is wrong and stays open.
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TXiPanel* XiPanel1 = nullptr;
};
