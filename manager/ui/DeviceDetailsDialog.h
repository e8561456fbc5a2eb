// The "Device Details" dialog: the name and the address of a device.
#pragma once

#include <QDialog>

class GradientButton;
class GradientPanel;
class QLineEdit;

class DeviceDetailsDialog : public QDialog {
  Q_OBJECT
 public:
  explicit DeviceDetailsDialog(QWidget* parent = nullptr);

  QLineEdit* nameEdit = nullptr;
  QLineEdit* addressEdit = nullptr;  // a host, or a host, ":" and a port
  GradientButton* okButton = nullptr;
  GradientButton* cancelButton = nullptr;

 public slots:
  // Closes with OK only for an address the device can be reached at (or
  // none); otherwise says what is wrong and stays open.
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  GradientPanel* background_ = nullptr;
};
