/*
 * Builds the help window: a plain-text box holding the fixed help lines over a gradient strip with
 * a single default Ok button. The constructor creates the widgets and resizeEvent lays them out,
 * so their places follow any size the window is given.
 */
#include "HelpDialog.h"

#include <QPlainTextEdit>

#include "DialogSupport.h"
#include "GradientButton.h"
#include "GradientPanel.h"

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr int kStripHeight = 53;
}

// Each entry becomes one line of the text once joined with newlines; an empty entry gives a blank
// line, and a sentence split over two entries is broken at that point too.
QStringList HelpLines() {
  return {
      u"Brief instructions on how to use this program."_s,
      u""_s,
      u"There are 2 modes the screen can be in. Moving, or Dragging."_s,
      u""_s,
      u"In Moving mode, you can move the configuration and device icons around to suit."_s,
      u""_s,
      u"In Dragging mode, you can drag a configuration and drop it on a device to copy the configuration to the "
      "device. "_s,
      u"Dragging a device to a configuration will save the devices current setup details to that configuration."_s,
      u""_s,
      u"Note that no passwords are saved. If you need to have passwords changed, you will need to re-enter them "
      "using "_s,
      u"your browser as you would when using a browser to configure the Varnel."_s,
      u""_s,
      u"You can also drag a configuration or device and drop it on the trash can. This will delete the "
      "configuration or "_s,
      u"device."_s,
      u""_s,
      u"All operations that could affect a configuration or device will prompt you for confirmation before they "
      "overwrite or "_s,
      u"delete the configuration or device."_s,
      u""_s,
      u"To create a new configuration or device, drag the \"New Entry\" icon and drop it on either the "
      "configurations screen, "_s,
      u"or the devices screen. You will be prompted for the name to save it as."_s,
      u""_s,
      u"You can edit the name of a configuration, and the name or IP address of a device by right clicking on the "
      "icon. The "_s,
      u"device's IP address can also have a port number associated with it (eg 10.0.1.1:123)."_s,
      u""_s,
      u"Important files if you want to back up the configuration and settings are *.ini files in the same folder "
      "as the "_s,
      u"executable."_s,
      u""_s,
  };
}

HelpDialog::HelpDialog(QWidget* parent) : OkOnlyDialog(parent) {
  setObjectName("HelpDialog");
  setWindowTitle(u"Contents"_s);
  move(207, 108);
  resize(695 - kFrameWidth, 488 - kFrameHeight);

  helpText = new QPlainTextEdit(this);
  helpText->setFrameShape(QFrame::NoFrame);
  // The scroll bar stays shown so the wrapped width does not jump when the text grows past the
  // box.
  helpText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  helpText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  QFont textFont = helpText->font();
  textFont.setPointSize(10);
  helpText->setFont(textFont);
  helpText->setPlainText(HelpLines().join(u'\n'));

  // The strip fills the window's bottom kStripHeight pixels; with the bevel off it meets the text
  // box with no edge lines.
  buttonStrip_ = new GradientPanel(ColorScheme::Desert, this);
  buttonStrip_->SetBevel(false);
  okButton = new GradientButton(u"&Ok"_s, ColorScheme::NeoDesert, buttonStrip_);
  okButton->setDefault(true);
  connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
  // With the focus on Ok, Space or Enter closes the dialog straight away rather than reaching the
  // text.
  okButton->setFocus();
}

void HelpDialog::resizeEvent(QResizeEvent* event) {
  helpText->setGeometry(0, 0, width(), height() - kStripHeight);
  buttonStrip_->setGeometry(0, height() - kStripHeight, width(), kStripHeight);
  // The Ok button keeps its distance from the strip's right edge.
  const int rightGap = (695 - kFrameWidth) - (575 + 75);
  PlaceControl(okButton, width() - rightGap - 75, 17, 75, 25);
  QDialog::resizeEvent(event);
}
