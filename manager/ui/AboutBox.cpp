#include "AboutBox.h"

#include <QFrame>
#include <QPlainTextEdit>
#include <QToolTip>

#include "DialogSupport.h"
#include "GradientButton.h"
#include "GradientPanel.h"

QStringList AboutLines() {
  return {
      "VarnelUtil  Ver 2.0",
      "",
      "Keeps copies of the settings of Varnel KIV voice",
      "adapters and writes them back.",
      "",
      "Provided as is, without warranty of any kind.",
      "Use it only with devices you are allowed to",
      "administer, and check a configuration before",
      "you write it to a device.",
      "",
      "Built with the Qt toolkit and libcurl.",
      "",
      "----------- Change log -------",
      "",
      "Ver 2.0  17-Nov 2005",
      "",
      "Added support for the QB4 device.",
      "There is now 1 extra line of data in the saved configuration file to ",
      "indicate what device it came from. If this is missing, then it assumes ",
      "an ",
      "KIV-800. This was so that existing configuration files would remain ",
      "usable.",
  };
}

AboutBox::AboutBox(QWidget* parent) : OkOnlyDialog(parent) {
  setObjectName("AboutBox");
  setWindowTitle("About");
  setFixedSize(397, 343);

  auto* background = new GradientPanel(ColorScheme::Silver, this);
  background->SetBevel(false);
  background->setGeometry(0, 0, 397, 343);
  auto* frame = new QFrame(background);
  frame->setFrameShape(QFrame::Box);
  frame->setFrameShadow(QFrame::Sunken);
  PlaceControl(frame, 16, 8, 369, 265);
  aboutText = new QPlainTextEdit(background);
  aboutText->setFrameShape(QFrame::NoFrame);
  aboutText->setReadOnly(true);
  aboutText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QPalette tooltip = aboutText->palette();
  tooltip.setColor(QPalette::Base, QToolTip::palette().color(QPalette::ToolTipBase));
  tooltip.setColor(QPalette::Text, QToolTip::palette().color(QPalette::ToolTipText));
  aboutText->setPalette(tooltip);
  aboutText->setPlainText(AboutLines().join('\n'));
  PlaceControl(aboutText, 32, 24, 337, 233);
  okButton = new GradientButton("&Ok", ColorScheme::NeoSilver, background);
  PlaceControl(okButton, 160, 296, 75, 25);
  okButton->setDefault(true);
  connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
}

void AboutBox::showEvent(QShowEvent* event) {
  CentreOnScreen(this);
  okButton->setFocus();
  QDialog::showEvent(event);
}
