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

namespace {

struct KeyCase {
  const char* what;
  std::function<std::unique_ptr<QDialog>()> make;
  std::function<QWidget*(QDialog*)> focus;  // where the key is pressed
  Qt::Key key;
  int expected;  // -1: the dialog stays open
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.what; }

class DialogKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(DialogKeys, EnterAndEscape) {
  const KeyCase& c = GetParam();
  std::unique_ptr<QDialog> dialog = c.make();
  bool stillOpen = false;
  QTimer::singleShot(0, dialog.get(), [&] {
    QWidget* target = c.focus(dialog.get());
    target->setFocus();
    QTest::keyClick(target, c.key);
    stillOpen = dialog->isVisible();
    if (stillOpen) dialog->done(77);
  });
  const int result = dialog->exec();
  if (c.expected < 0) {
    EXPECT_TRUE(stillOpen) << c.what;
    EXPECT_EQ(result, 77) << c.what;
  } else {
    EXPECT_EQ(result, c.expected) << c.what;
  }
}

template <typename T>
std::function<std::unique_ptr<QDialog>()> Make() {
  return [] { return std::unique_ptr<QDialog>(new T); };
}

QWidget* ConfigurationNameEdit(QDialog* d) { return static_cast<ConfigurationDetailsDialog*>(d)->nameEdit; }
QWidget* DeviceAddressEdit(QDialog* d) { return static_cast<DeviceDetailsDialog*>(d)->addressEdit; }
QWidget* DeviceNameEdit(QDialog* d) { return static_cast<DeviceDetailsDialog*>(d)->nameEdit; }
QWidget* HelpOk(QDialog* d) { return static_cast<HelpDialog*>(d)->okButton; }
QWidget* AboutOk(QDialog* d) { return static_cast<AboutBox*>(d)->okButton; }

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
  dialog.show();
  dialog.activateWindow();
  if (!QTest::qWaitForWindowActive(&dialog)) return {};
  first->setFocus();
  std::vector<QWidget*> chain{QApplication::focusWidget()};
  for (int i = 0; i < presses; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    chain.push_back(QApplication::focusWidget());
  }
  dialog.hide();
  return chain;
}

TEST(Dialogs, CaptionsSizesAndTabOrder) {
  ConfigurationDetailsDialog configuration;
  EXPECT_EQ(configuration.windowTitle(), "Configuration Details");
  EXPECT_EQ(configuration.okButton->text(), "&Ok");
  EXPECT_EQ(configuration.cancelButton->text(), "C&ancel");
  EXPECT_EQ(configuration.nameEdit->geometry(), QRect(88, 48, 121, 21));
  EXPECT_EQ(TabChain(configuration, configuration.okButton, 3),
            (std::vector<QWidget*>{configuration.okButton, configuration.cancelButton, configuration.nameEdit,
                                   configuration.okButton}));

  DeviceDetailsDialog device;
  EXPECT_EQ(device.windowTitle(), "Device Details");
  EXPECT_EQ(device.size(), QSize(315, 165));
  EXPECT_EQ(TabChain(device, device.nameEdit, 4),
            (std::vector<QWidget*>{device.nameEdit, device.addressEdit, device.okButton, device.cancelButton,
                                   device.nameEdit}));
  EXPECT_EQ(device.cancelButton->geometry(), QRect(216, 120, 75, 25));

  AboutBox about;
  EXPECT_EQ(about.windowTitle(), "About");
  EXPECT_EQ(about.size(), QSize(397, 343));
  EXPECT_TRUE(about.aboutText->isReadOnly());

  HelpDialog help;
  EXPECT_EQ(help.windowTitle(), "Contents");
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
  const QStringList memoLines = memo ? memo->toPlainText().split('\n') : QStringList();
  ASSERT_EQ(memoLines.size(), c.memoLines.size());
  for (qsizetype i = 0; i < memoLines.size(); ++i) EXPECT_EQ(memoLines[i], c.memoLines[i]) << "line " << i + 1;
}

const QStringList kHelpLines = {
    "Brief instructions on how to use this program.",
    "",
    "There are 2 modes the screen can be in. Moving, or Dragging.",
    "",
    "In Moving mode, you can move the configuration and device icons around to suit.",
    "",
    "In Dragging mode, you can drag a configuration and drop it on a device to copy the configuration to the device. ",
    "Dragging a device to a configuration will save the devices current setup details to that configuration.",
    "",
    "Note that no passwords are saved. If you need to have passwords changed, you will need to re-enter them using ",
    "your browser as you would when using a browser to configure the Varnel.",
    "",
    "You can also drag a configuration or device and drop it on the trash can. This will delete the configuration or ",
    "device.",
    "",
    "All operations that could affect a configuration or device will prompt you for confirmation before they "
    "overwrite or ",
    "delete the configuration or device.",
    "",
    "To create a new configuration or device, drag the \"New Entry\" icon and drop it on either the configurations "
    "screen, ",
    "or the devices screen. You will be prompted for the name to save it as.",
    "",
    "You can edit the name of a configuration, and the name or IP address of a device by right clicking on the icon. "
    "The ",
    "device's IP address can also have a port number associated with it (eg 10.0.1.1:123).",
    "",
    "Important files if you want to back up the configuration and settings are *.ini files in the same folder as the ",
    "executable.",
    "",
};

const QStringList kAboutLines = {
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

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogTexts,
                         ::testing::Values(TextCase{"configuration details",
                                                    Make<ConfigurationDetailsDialog>(),
                                                    "Configuration Details",
                                                    {"Name"},
                                                    {"&Ok", "C&ancel"},
                                                    {}},
                                           TextCase{"device details",
                                                    Make<DeviceDetailsDialog>(),
                                                    "Device Details",
                                                    {"Name", "Address"},
                                                    {"&Ok", "C&ancel"},
                                                    {}},
                                           TextCase{"help", Make<HelpDialog>(), "Contents", {}, {"&Ok"}, kHelpLines},
                                           TextCase{"about", Make<AboutBox>(), "About", {}, {"&Ok"}, kAboutLines}));

}  // namespace
