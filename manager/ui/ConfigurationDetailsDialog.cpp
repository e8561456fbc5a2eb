/*
 * Builds the Configuration Details dialog: a Desert gradient panel fills the window and holds a
 * Name label and box and Ok and Cancel buttons at fixed places. Ok accepts the dialog and Cancel
 * rejects it.
 */
#include "ConfigurationDetailsDialog.h"

#include <QLineEdit>

#include "DialogSupport.h"
#include "GradientButton.h"
#include "GradientPanel.h"

using namespace Qt::Literals::StringLiterals;

ConfigurationDetailsDialog::ConfigurationDetailsDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(u"ConfigurationDetailsDialog"_s);
  setWindowTitle(u"Configuration Details"_s);
  move(274, 190);
  // The designed outer size minus the frame, giving a client area of 312 − 8 = 304 by 176 − 27 =
  // 149 pixels.
  resize(312 - kFrameWidth, 176 - kFrameHeight);

  background_ = new GradientPanel(ColorScheme::Desert, this);
  PlaceLabel(u"Name"_s, background_, 32, 56, 28, 13);
  nameEdit = new QLineEdit(background_);
  nameEdit->setObjectName(u"nameEdit"_s);
  PlaceControl(nameEdit, 88, 48, 121, 21);
  okButton = new GradientButton(u"&Ok"_s, ColorScheme::NeoDesert, background_);
  PlaceControl(okButton, 72, 104, 75, 25);
  okButton->setDefault(true);
  cancelButton = new GradientButton(u"C&ancel"_s, ColorScheme::NeoDesert, background_);
  PlaceControl(cancelButton, 184, 104, 75, 25);
  connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

  // Tab goes from the buttons to the name box.
  setTabOrder(okButton, cancelButton);
  setTabOrder(cancelButton, nameEdit);
  // Focus starts on the default Ok button, so pressing Enter right away accepts the name as it
  // stands.
  okButton->setFocus();
}

void ConfigurationDetailsDialog::resizeEvent(QResizeEvent* event) {
  // The panel follows the window's size, so its gradient always covers the whole client area.
  background_->setGeometry(rect());
  QDialog::resizeEvent(event);
}
