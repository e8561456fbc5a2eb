#include "ConfigurationDetailsDialog.h"

#include <QLineEdit>

#include "DialogSupport.h"
#include "GradientButton.h"
#include "GradientPanel.h"

ConfigurationDetailsDialog::ConfigurationDetailsDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("ConfigurationDetailsDialog");
  setWindowTitle("Configuration Details");
  move(274, 190);
  resize(312 - kFrameWidth, 176 - kFrameHeight);

  background_ = new GradientPanel(ColorScheme::Desert, this);
  PlaceLabel("Name", background_, 32, 56, 28, 13);
  nameEdit = new QLineEdit(background_);
  nameEdit->setObjectName("nameEdit");
  PlaceControl(nameEdit, 88, 48, 121, 21);
  okButton = new GradientButton("&Ok", ColorScheme::NeoDesert, background_);
  PlaceControl(okButton, 72, 104, 75, 25);
  okButton->setDefault(true);
  cancelButton = new GradientButton("C&ancel", ColorScheme::NeoDesert, background_);
  PlaceControl(cancelButton, 184, 104, 75, 25);
  connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

  // Tab goes from the buttons to the name box.
  setTabOrder(okButton, cancelButton);
  setTabOrder(cancelButton, nameEdit);
  okButton->setFocus();
}

void ConfigurationDetailsDialog::resizeEvent(QResizeEvent* event) {
  background_->setGeometry(rect());
  QDialog::resizeEvent(event);
}
