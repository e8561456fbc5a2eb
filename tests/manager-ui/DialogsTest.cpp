// The four small dialogs: texts, default and cancel keys, results.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "About.h"
#include "Contents.h"
#include "EditConfigurationDetails.h"
#include "EditDeviceDetails.h"
#include "XiControls.h"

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

QWidget* ConfigurationName(QDialog* d) { return static_cast<TEditConfiguration*>(d)->Configuration_Name; }
QWidget* DeviceAddress(QDialog* d) { return static_cast<TEditDevice*>(d)->DeviceAddress; }
QWidget* DeviceName(QDialog* d) { return static_cast<TEditDevice*>(d)->Device_Name; }
QWidget* ContentsOk(QDialog* d) { return static_cast<TContentsForm*>(d)->XiButton1; }
QWidget* AboutOk(QDialog* d) { return static_cast<TAboutBox*>(d)->XiButton1; }

INSTANTIATE_TEST_SUITE_P(
    Dialogs, DialogKeys,
    ::testing::Values(
        KeyCase{"configuration: Enter in the name box", Make<TEditConfiguration>(), ConfigurationName, Qt::Key_Return,
                QDialog::Accepted},
        KeyCase{"configuration: Escape", Make<TEditConfiguration>(), ConfigurationName, Qt::Key_Escape,
                QDialog::Rejected},
        KeyCase{"device: Enter in the name box", Make<TEditDevice>(), DeviceName, Qt::Key_Return, QDialog::Accepted},
        KeyCase{"device: Enter in the address box", Make<TEditDevice>(), DeviceAddress, Qt::Key_Enter,
                QDialog::Accepted},
        KeyCase{"device: Escape", Make<TEditDevice>(), DeviceAddress, Qt::Key_Escape, QDialog::Rejected},
        KeyCase{"help: Enter", Make<TContentsForm>(), ContentsOk, Qt::Key_Return, QDialog::Accepted},
        KeyCase{"help: Escape does not close", Make<TContentsForm>(), ContentsOk, Qt::Key_Escape, -1},
        KeyCase{"about: Enter", Make<TAboutBox>(), AboutOk, Qt::Key_Return, QDialog::Accepted},
        KeyCase{"about: Escape does not close", Make<TAboutBox>(), AboutOk, Qt::Key_Escape, -1}));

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
  TEditConfiguration configuration;
  EXPECT_EQ(configuration.windowTitle(), "Configuration Details");
  EXPECT_EQ(configuration.XiButton1->text(), "&Ok");
  EXPECT_EQ(configuration.XiButton2->text(), "C&ancel");
  EXPECT_EQ(configuration.Configuration_Name->geometry(), QRect(88, 48, 121, 21));
  EXPECT_EQ(TabChain(configuration, configuration.XiButton1, 3),
            (std::vector<QWidget*>{configuration.XiButton1, configuration.XiButton2, configuration.Configuration_Name,
                                   configuration.XiButton1}));

  TEditDevice device;
  EXPECT_EQ(device.windowTitle(), "Device Details");
  EXPECT_EQ(device.size(), QSize(315, 165));
  EXPECT_EQ(TabChain(device, device.Device_Name, 4),
            (std::vector<QWidget*>{device.Device_Name, device.DeviceAddress, device.XiButton1, device.XiButton2,
                                   device.Device_Name}));
  EXPECT_EQ(device.XiButton2->geometry(), QRect(216, 120, 75, 25));

  TAboutBox about;
  EXPECT_EQ(about.windowTitle(), "About");
  EXPECT_EQ(about.size(), QSize(397, 343));
  EXPECT_TRUE(about.Memo1->isReadOnly());

  TContentsForm contents;
  EXPECT_EQ(contents.windowTitle(), "Contents");
  EXPECT_FALSE(contents.Memo1->isReadOnly()) << "the help text can be typed into";
}

TEST(Dialogs, HelpAndAboutTexts) {
  const QStringList help = TContentsForm().Memo1->toPlainText().split('\n');
  ASSERT_EQ(help.size(), 27);
  EXPECT_EQ(help[0], "Brief instructions on how to use this program.");
  EXPECT_EQ(help[6],
            "In Dragging mode, you can drag a configuration and drop it on a device to copy the configuration to the "
            "device. ");
  EXPECT_EQ(help[22], "device's IP address can also have a port number associated with it (eg 10.0.1.1:123).");
  EXPECT_EQ(help[26], "");

  const QStringList about = TAboutBox().Memo1->toPlainText().split('\n');
  ASSERT_GE(about.size(), 12);
  EXPECT_EQ(about[0], "VarnelUtil  Ver 2.0");
  EXPECT_EQ(about[1], "");
  const QStringList changeLog = about.mid(about.size() - 10);
  EXPECT_EQ(changeLog, (QStringList{"----------- Change log -------", "", "Ver 2.0  17-Nov 2005", "",
                                    "Added support for the QB4 device.",
                                    "There is now 1 extra line of data in the saved configuration file to ",
                                    "indicate what device it came from. If this is missing, then it assumes ", "an ",
                                    "KIV-800. This was so that existing configuration files would remain ",
                                    "usable."}));
}

}  // namespace
