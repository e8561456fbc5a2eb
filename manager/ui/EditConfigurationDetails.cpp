/*
 * Builds a Configuration Details dialog from TXi controls: a Desert panel fills the window and
 * holds a Name label and box and Ok and Cancel buttons at fixed places. Ok accepts the dialog and
 * Cancel rejects it.
 */
#include "EditConfigurationDetails.h"

#include <QLineEdit>

#include "DialogSupport.h"
#include "XiControls.h"

TEditConfiguration::TEditConfiguration(QWidget* parent) : QDialog(parent) {
  setObjectName("EditConfiguration");
  setWindowTitle("Configuration Details");
  move(274, 190);
  // The client size comes from the designed outer size minus the frame: 304 by 149 pixels.
  resize(312 - kFrameWidth, 176 - kFrameHeight);

  XiPanel1 = new TXiPanel(TColorScheme::csDesert, this);
  PlaceLabel("Name", XiPanel1, 32, 56, 28, 13);
  Configuration_Name = new QLineEdit(XiPanel1);
  Configuration_Name->setObjectName("Configuration_Name");
  PlaceControl(Configuration_Name, 88, 48, 121, 21);
  XiButton1 = new TXiButton("&Ok", TColorScheme::csNeoDesert, XiPanel1);
  PlaceControl(XiButton1, 72, 104, 75, 25);
  XiButton1->setDefault(true);
  XiButton2 = new TXiButton("C&ancel", TColorScheme::csNeoDesert, XiPanel1);
  PlaceControl(XiButton2, 184, 104, 75, 25);
  connect(XiButton1, &QPushButton::clicked, this, &QDialog::accept);
  connect(XiButton2, &QPushButton::clicked, this, &QDialog::reject);

  // The buttons come before the name box, as the dialog was first laid out.
  setTabOrder(XiButton1, XiButton2);
  setTabOrder(XiButton2, Configuration_Name);
  // Focus starts on the default Ok button, so pressing Enter right away accepts the name
  // unchanged.
  XiButton1->setFocus();
}

void TEditConfiguration::resizeEvent(QResizeEvent* event) {
  // The panel is resized along with the window, so it always fills it.
  XiPanel1->setGeometry(rect());
  QDialog::resizeEvent(event);
}
