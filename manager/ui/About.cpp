/*
 * Builds the About dialog. A silver panel fills the fixed-size window and holds a sunken frame, a
 * read-only text box and an Ok button that accepts the dialog. The text box shows the lines of
 * AboutLines joined by newlines, in the tooltip colours so that it reads as a note rather than an
 * edit field. Each time the dialog is shown it is centred on the screen and the button takes the
 * focus.
 */
#include "About.h"

#include <QFrame>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QToolTip>

#include "DialogSupport.h"
#include "XiControls.h"

// Each string is one line of the text, and an empty string gives a blank line once the lines are
// joined.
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

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName("AboutBox");
  setWindowTitle("About");
  setFixedSize(397, 343);

  auto* xiPanel1 = new TXiPanel(TColorScheme::csSilver, this);
  xiPanel1->SetBevel(false);
  xiPanel1->setGeometry(0, 0, 397, 343);
  auto* bevel1 = new QFrame(xiPanel1);
  bevel1->setFrameShape(QFrame::Box);
  bevel1->setFrameShadow(QFrame::Sunken);
  PlaceControl(bevel1, 16, 8, 369, 265);
  Memo1 = new QPlainTextEdit(xiPanel1);
  Memo1->setFrameShape(QFrame::NoFrame);
  Memo1->setReadOnly(true);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The palette is copied from the text box and only its base and text roles are replaced, so
  // every other role stays as it was.
  QPalette tooltip = Memo1->palette();
  tooltip.setColor(QPalette::Base, QToolTip::palette().color(QPalette::ToolTipBase));
  tooltip.setColor(QPalette::Text, QToolTip::palette().color(QPalette::ToolTipText));
  Memo1->setPalette(tooltip);
  Memo1->setPlainText(AboutLines().join('\n'));
  PlaceControl(Memo1, 32, 24, 337, 233);
  XiButton1 = new TXiButton("&Ok", TColorScheme::csNeoSilver, xiPanel1);
  PlaceControl(XiButton1, 160, 296, 75, 25);
  // As the default button it is pressed by Enter anywhere in the dialog.
  XiButton1->setDefault(true);
  connect(XiButton1, &QPushButton::clicked, this, &QDialog::accept);
}

void TAboutBox::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // Accepting the event without passing it on keeps QDialog from rejecting the dialog and
    // closing it.
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TAboutBox::showEvent(QShowEvent* event) {
  CentreOnScreen(this);
  XiButton1->setFocus();
  QDialog::showEvent(event);
}
