// The "Configuration Details" dialog: the name of a configuration.
#pragma once

#include <QDialog>

class GradientButton;
class GradientPanel;
class QLineEdit;

// The fields are public so that callers can fill nameEdit before exec and read it back afterwards.
class ConfigurationDetailsDialog : public QDialog {
  Q_OBJECT
 public:
  explicit ConfigurationDetailsDialog(QWidget* parent = nullptr);

  QLineEdit* nameEdit = nullptr;
  GradientButton* okButton = nullptr;
  GradientButton* cancelButton = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // A child of the dialog; resizeEvent keeps it covering the whole client area.
  GradientPanel* background_ = nullptr;
};
