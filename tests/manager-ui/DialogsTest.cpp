// The four small dialogs: texts, default and cancel keys, results.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "AboutBox.h"
#include "ConfigurationDetailsDialog.h"
#include "DeviceDetailsDialog.h"
#include "GradientButton.h"
#include "GradientPanel.h"
#include "HelpDialog.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// One row of the key table: a factory for a fresh dialog, a chooser of the widget that gets the
// key, the key itself, and the exec() result that must follow.
struct KeyCase {
  const char* what;
  std::function<std::unique_ptr<QDialog>()> make;
  std::function<QWidget*(QDialog*)> focus;  // where the key is pressed
  Qt::Key key;
  int expected;  // -1: the dialog stays open
};

// GoogleTest uses this overload to print a parameter, so a failing row is reported by its
// description.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.what; }

class DialogKeys : public ::testing::TestWithParam<KeyCase> {};

// exec() runs its own event loop and blocks, so the key is sent from a zero-delay timer that fires
// inside that loop once the dialog is up. If the dialog is still visible after the key, the lambda
// closes it with 77, a code that is neither Accepted (1) nor Rejected (0), so exec() still
// returns.
TEST_P(DialogKeys, EnterAndEscape) {
  const KeyCase& c = GetParam();
  std::unique_ptr<QDialog> dialog = c.make();
  bool stillOpen = false;
  // The dialog is the timer's context object, so Qt drops the call if the dialog is destroyed
  // before the timer fires.
  QTimer::singleShot(0, dialog.get(), [&] {
    QWidget* target = c.focus(dialog.get());
    target->setFocus();
    QTest::keyClick(target, c.key);
    stillOpen = dialog->isVisible();
    if (stillOpen) dialog->done(77);
  });
  const int result = dialog->exec();
  // Stay-open rows need both checks: stillOpen shows the key left the dialog visible, and 77 shows
  // the close came from the lambda.
  if (c.expected < 0) {
    EXPECT_TRUE(stillOpen) << c.what;
    EXPECT_EQ(result, 77) << c.what;
  } else {
    EXPECT_EQ(result, c.expected) << c.what;
  }
}

// Building the dialog is deferred until the test body calls the factory, so each test instance
// gets its own new dialog.
template <typename T>
std::function<std::unique_ptr<QDialog>()> Make() {
  return [] { return std::unique_ptr<QDialog>(new T); };
}

// Each chooser static_casts to one dialog type, and every table row pairs it with the Make<T> of
// that same type.
QWidget* ConfigurationNameEdit(QDialog* d) { return static_cast<ConfigurationDetailsDialog*>(d)->nameEdit; }
QWidget* DeviceAddressEdit(QDialog* d) { return static_cast<DeviceDetailsDialog*>(d)->addressEdit; }
QWidget* DeviceNameEdit(QDialog* d) { return static_cast<DeviceDetailsDialog*>(d)->nameEdit; }
QWidget* HelpOk(QDialog* d) { return static_cast<HelpDialog*>(d)->okButton; }
QWidget* AboutOk(QDialog* d) { return static_cast<AboutBox*>(d)->okButton; }

// Return and the keypad's Enter both accept the detail dialogs, and Escape rejects them. The help
// and About boxes accept on Return but stay open on Escape.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, DialogKeys,
    ::testing::Values(KeyCase{"configuration: Enter in the name box", Make<ConfigurationDetailsDialog>(),
                              ConfigurationNameEdit, Qt::Key_Return, QDialog::Accepted},
                      KeyCase{"configuration: Escape", Make<ConfigurationDetailsDialog>(), ConfigurationNameEdit,
                              Qt::Key_Escape, QDialog::Rejected},
                      KeyCase{"device: Enter in the name box", Make<DeviceDetailsDialog>(), DeviceNameEdit,
                              Qt::Key_Return, QDialog::Accepted},
                      KeyCase{"device: Enter in the address box", Make<DeviceDetailsDialog>(), DeviceAddressEdit,
                              Qt::Key_Enter, QDialog::Accepted},
                      KeyCase{"device: Escape", Make<DeviceDetailsDialog>(), DeviceAddressEdit, Qt::Key_Escape,
                              QDialog::Rejected},
                      KeyCase{"help: Enter", Make<HelpDialog>(), HelpOk, Qt::Key_Return, QDialog::Accepted},
                      KeyCase{"help: Escape does not close", Make<HelpDialog>(), HelpOk, Qt::Key_Escape, -1},
                      KeyCase{"about: Enter", Make<AboutBox>(), AboutOk, Qt::Key_Return, QDialog::Accepted},
                      KeyCase{"about: Escape does not close", Make<AboutBox>(), AboutOk, Qt::Key_Escape, -1}));

// The widgets that get the focus on successive Tab presses from the first.
std::vector<QWidget*> TabChain(QDialog& dialog, QWidget* first, int presses) {
  // Key clicks move the focus only in the active window, so the dialog is shown and activated
  // first. If activation times out, the empty vector matches no expected chain and the check fails
  // instead of hanging.
  dialog.show();
  dialog.activateWindow();
  if (!QTest::qWaitForWindowActive(&dialog)) return {};
  first->setFocus();
  // The first entry is whatever actually took the focus, not simply the widget that was asked for.
  std::vector<QWidget*> chain{QApplication::focusWidget()};
  for (int i = 0; i < presses; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    chain.push_back(QApplication::focusWidget());
  }
  // Hiding the dialog leaves it ready for its remaining checks in the calling test.
  dialog.hide();
  return chain;
}

// A chain of presses + 1 widgets that ends on the starting widget shows the Tab order wraps. For
// example, 3 presses from Ok give Ok, Cancel, name box, Ok.
TEST(Dialogs, CaptionsSizesAndTabOrder) {
  ConfigurationDetailsDialog configuration;
  EXPECT_EQ(configuration.windowTitle(), u"Configuration Details"_s);
  EXPECT_EQ(configuration.okButton->text(), u"&Ok"_s);
  EXPECT_EQ(configuration.cancelButton->text(), u"C&ancel"_s);
  EXPECT_EQ(configuration.nameEdit->geometry(), QRect(88, 48, 121, 21));
  EXPECT_EQ(TabChain(configuration, configuration.okButton, 3),
            (std::vector<QWidget*>{configuration.okButton, configuration.cancelButton, configuration.nameEdit,
                                   configuration.okButton}));

  DeviceDetailsDialog device;
  EXPECT_EQ(device.windowTitle(), u"Device Details"_s);
  EXPECT_EQ(device.size(), QSize(315, 165));
  EXPECT_EQ(TabChain(device, device.nameEdit, 4),
            (std::vector<QWidget*>{device.nameEdit, device.addressEdit, device.okButton, device.cancelButton,
                                   device.nameEdit}));
  EXPECT_EQ(device.cancelButton->geometry(), QRect(216, 120, 75, 25));

  AboutBox about;
  EXPECT_EQ(about.windowTitle(), u"About"_s);
  EXPECT_EQ(about.size(), QSize(397, 343));
  EXPECT_TRUE(about.aboutText->isReadOnly());

  HelpDialog help;
  EXPECT_EQ(help.windowTitle(), u"Contents"_s);
  EXPECT_FALSE(help.helpText->isReadOnly()) << "the help text can be typed into";
}

// Every text the four dialogs show, written out: a slip in the program's
// texts shows here.
struct TextCase {
  const char* what;
  std::function<std::unique_ptr<QDialog>()> make;
  QString title;
  QStringList labels;
  QStringList buttons;
  QStringList memoLines;  // the help or About text, one entry per line
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.what; }

class DialogTexts : public ::testing::TestWithParam<TextCase> {};

// Labels and buttons are compared as ordered lists, so both their text and the order findChildren
// yields them are pinned down.
TEST_P(DialogTexts, AsWrittenOut) {
  const TextCase& c = GetParam();
  std::unique_ptr<QDialog> dialog = c.make();
  EXPECT_EQ(dialog->windowTitle(), c.title);
  QStringList labels;
  for (const QLabel* label : dialog->findChildren<QLabel*>()) labels << label->text();
  EXPECT_EQ(labels, c.labels);
  QStringList buttons;
  for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) buttons << button->text();
  EXPECT_EQ(buttons, c.buttons);
  const auto* memo = dialog->findChild<QPlainTextEdit*>();
  // A dialog with no plain-text edit gives an empty list, which matches the {} rows. Splitting on
  // '\n' turns a trailing newline into a final empty entry.
  const QStringList memoLines = memo ? memo->toPlainText().split(u'\n') : QStringList();
  // ASSERT stops the test on a count mismatch, so the loop never indexes past the shorter list.
  // Mismatches are then reported by 1-based line number.
  ASSERT_EQ(memoLines.size(), c.memoLines.size());
  for (qsizetype i = 0; i < memoLines.size(); ++i) EXPECT_EQ(memoLines[i], c.memoLines[i]) << "line " << i + 1;
}

// Several entries end with a space mid-sentence, matching where the help text has hard line
// breaks. Adjacent literals join into one entry. The last empty entry stands for the text's
// closing newline.
const QStringList kHelpLines = {
    u"Brief instructions on how to use this program."_s,
    u""_s,
    u"There are 2 modes the screen can be in. Moving, or Dragging."_s,
    u""_s,
    u"In Moving mode, you can move the configuration and device icons around to suit."_s,
    u""_s,
    u"In Dragging mode, you can drag a configuration and drop it on a device to copy the configuration to the device. "_s,
    u"Dragging a device to a configuration will save the devices current setup details to that configuration."_s,
    u""_s,
    u"Note that no passwords are saved. If you need to have passwords changed, you will need to re-enter them using "_s,
    u"your browser as you would when using a browser to configure the Varnel."_s,
    u""_s,
    u"You can also drag a configuration or device and drop it on the trash can. This will delete the configuration or "_s,
    u"device."_s,
    u""_s,
    u"All operations that could affect a configuration or device will prompt you for confirmation before they "
    "overwrite or "_s,
    u"delete the configuration or device."_s,
    u""_s,
    u"To create a new configuration or device, drag the \"New Entry\" icon and drop it on either the configurations "
    "screen, "_s,
    u"or the devices screen. You will be prompted for the name to save it as."_s,
    u""_s,
    u"You can edit the name of a configuration, and the name or IP address of a device by right clicking on the icon. "
    "The "_s,
    u"device's IP address can also have a port number associated with it (eg 10.0.1.1:123)."_s,
    u""_s,
    u"Important files if you want to back up the configuration and settings are *.ini files in the same folder as the "_s,
    u"executable."_s,
    u""_s,
};

// Unlike kHelpLines, this list has no final empty entry, so the About text must not end in a
// newline.
const QStringList kAboutLines = {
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

// The detail dialogs have no plain-text edit, so their expected line list is empty.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, DialogTexts,
    ::testing::Values(TextCase{"configuration details",
                               Make<ConfigurationDetailsDialog>(),
                               u"Configuration Details"_s,
                               {u"Name"_s},
                               {u"&Ok"_s, u"C&ancel"_s},
                               {}},
                      TextCase{"device details",
                               Make<DeviceDetailsDialog>(),
                               u"Device Details"_s,
                               {u"Name"_s, u"Address"_s},
                               {u"&Ok"_s, u"C&ancel"_s},
                               {}},
                      TextCase{"help", Make<HelpDialog>(), u"Contents"_s, {}, {u"&Ok"_s}, kHelpLines},
                      TextCase{"about", Make<AboutBox>(), u"About"_s, {}, {u"&Ok"_s}, kAboutLines}));

}  // namespace
