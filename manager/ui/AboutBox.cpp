/*
 * Builds the About dialog on OkOnlyDialog. A silver gradient panel covers the fixed 397 by 343
 * window and holds a sunken frame, a read-only text box and an Ok button that accepts the dialog.
 * The text box shows the lines of AboutLines joined by newlines, in the tooltip colours. Each time
 * the dialog is shown it is centred on the screen and the button takes the focus.
 */
#include "AboutBox.h"

#include <QFrame>
#include <QPlainTextEdit>
#include <QToolTip>

#include "DialogSupport.h"
#include "GradientButton.h"
#include "GradientPanel.h"

using namespace Qt::Literals::StringLiterals;

// The u"..."_s literals make QStrings with no conversion at run time. An empty one gives a blank
// line in the joined text.
QStringList AboutLines() {
  return {
      u"VarnelUtil  Ver 2.0"_s,
      u""_s,
      u"Keeps copies of the settings of Varnel KIV voice"_s,
      u"adapters and writes them back."_s,
      u""_s,
      u"Provided as is, without warranty of any kind."_s,
      u"Use it only with devices you are allowed to"_s,
      u"administer, and check a configuration before"_s,
      u"you write it to a device."_s,
      u""_s,
      u"Built with the Qt toolkit and libcurl."_s,
      u""_s,
      u"----------- Change log -------"_s,
      u""_s,
      u"Ver 2.0  17-Nov 2005"_s,
      u""_s,
      u"Added support for the QB4 device."_s,
      u"There is now 1 extra line of data in the saved configuration file to "_s,
      u"indicate what device it came from. If this is missing, then it assumes "_s,
      u"an "_s,
      u"KIV-800. This was so that existing configuration files would remain "_s,
      u"usable."_s,
  };
}

AboutBox::AboutBox(QWidget* parent) : OkOnlyDialog(parent) {
  setObjectName("AboutBox");
  setWindowTitle(u"About"_s);
  setFixedSize(397, 343);

  auto* background = new GradientPanel(ColorScheme::Silver, this);
  background->SetBevel(false);
  background->setGeometry(0, 0, 397, 343);
  auto* frame = new QFrame(background);
  frame->setFrameShape(QFrame::Box);
  frame->setFrameShadow(QFrame::Sunken);
  // The frame reaches 16 units past the text box on every side (32 - 16 = 16, 369 - 337 = 32), so
  // it borders the text with a margin.
  PlaceControl(frame, 16, 8, 369, 265);
  aboutText = new QPlainTextEdit(background);
  aboutText->setFrameShape(QFrame::NoFrame);
  aboutText->setReadOnly(true);
  aboutText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Only the base and text roles take the tooltip colours; every other role of the copied palette
  // stays as it was.
  QPalette tooltip = aboutText->palette();
  tooltip.setColor(QPalette::Base, QToolTip::palette().color(QPalette::ToolTipBase));
  tooltip.setColor(QPalette::Text, QToolTip::palette().color(QPalette::ToolTipText));
  aboutText->setPalette(tooltip);
  aboutText->setPlainText(AboutLines().join(u'\n'));
  PlaceControl(aboutText, 32, 24, 337, 233);
  okButton = new GradientButton(u"&Ok"_s, ColorScheme::NeoSilver, background);
  PlaceControl(okButton, 160, 296, 75, 25);
  okButton->setDefault(true);
  connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
}

void AboutBox::showEvent(QShowEvent* event) {
  CentreOnScreen(this);
  okButton->setFocus();
  QDialog::showEvent(event);
}
