/*
 * Builds the help window: a borderless text box holding the help lines, with a fixed-height strip
 * below it that holds the Ok button. resizeEvent lays out both from the current size and keeps the
 * button a fixed distance from the right edge. Escape is swallowed, so it does not close the
 * window.
 */
#include "Contents.h"

#include <QKeyEvent>
#include <QPlainTextEdit>

#include "DialogSupport.h"
#include "XiControls.h"

namespace {
// The height of the button strip at the bottom; the text box gets all the height above it.
constexpr int kStripHeight = 53;
}

QStringList HelpLines() {
  // Empty strings are blank lines. Several sentences run across two entries, the first ending in a
  // space, so once the entries are joined with line feeds those sentences break in the middle.
  return {
      "Brief instructions on how to use this program.",
      "",
      "There are 2 modes the screen can be in. Moving, or Dragging.",
      "",
      "In Moving mode, you can move the configuration and device icons around to suit.",
      "",
      "In Dragging mode, you can drag a configuration and drop it on a device to copy the configuration to the "
      "device. ",
      "Dragging a device to a configuration will save the devices current setup details to that configuration.",
      "",
      "Note that no passwords are saved. If you need to have passwords changed, you will need to re-enter them "
      "using ",
      "your browser as you would when using a browser to configure the Varnel.",
      "",
      "You can also drag a configuration or device and drop it on the trash can. This will delete the "
      "configuration or ",
      "device.",
      "",
      "All operations that could affect a configuration or device will prompt you for confirmation before they "
      "overwrite or ",
      "delete the configuration or device.",
      "",
      "To create a new configuration or device, drag the \"New Entry\" icon and drop it on either the "
      "configurations screen, ",
      "or the devices screen. You will be prompted for the name to save it as.",
      "",
      "You can edit the name of a configuration, and the name or IP address of a device by right clicking on the "
      "icon. The ",
      "device's IP address can also have a port number associated with it (eg 10.0.1.1:123).",
      "",
      "Important files if you want to back up the configuration and settings are *.ini files in the same folder "
      "as the ",
      "executable.",
      "",
  };
}

TContentsForm::TContentsForm(QWidget* parent) : QDialog(parent) {
  setObjectName("ContentsForm");
  setWindowTitle("Contents");
  move(207, 108);
  resize(695 - kFrameWidth, 488 - kFrameHeight);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setFrameShape(QFrame::NoFrame);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  QFont memoFont = Memo1->font();
  memoFont.setPointSize(10);
  Memo1->setFont(memoFont);
  Memo1->setPlainText(HelpLines().join('\n'));

  XiPanel1 = new TXiPanel(TColorScheme::csDesert, this);
  XiPanel1->SetBevel(false);
  XiButton1 = new TXiButton("&Ok", TColorScheme::csNeoDesert, XiPanel1);
  XiButton1->setDefault(true);
  connect(XiButton1, &QPushButton::clicked, this, &QDialog::accept);
  XiButton1->setFocus();
}

void TContentsForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // Accepting the event without passing it on keeps QDialog from rejecting the dialog on Escape.
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TContentsForm::resizeEvent(QResizeEvent* event) {
  Memo1->setGeometry(0, 0, width(), height() - kStripHeight);
  XiPanel1->setGeometry(0, height() - kStripHeight, width(), kStripHeight);
  // The Ok button keeps its distance from the strip's right edge.
  const int rightGap = (695 - kFrameWidth) - (575 + 75);
  PlaceControl(XiButton1, width() - rightGap - 75, 17, 75, 25);
  QDialog::resizeEvent(event);
}
