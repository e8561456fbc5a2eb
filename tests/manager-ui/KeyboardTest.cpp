// The manager driven from the keyboard alone: focus between the panels and
// icons, the icon menu's transfers and deletion, the menus' mnemonics and
// the mode's shortcut.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "GradientButton.h"
#include "GradientPanel.h"
#include "IconNamed.h"
#include "MainWindow.h"
#include "ManagerTestSupport.h"
#include "SimRunner.h"

using namespace Qt::Literals::StringLiterals;

namespace {

void Activate(QWidget* window) {
  window->activateWindow();
  if (!QTest::qWaitForWindowActive(window)) ADD_FAILURE() << "the main window never became active";
}

std::unique_ptr<MainWindow> OpenActiveWindow() {
  auto window = OpenMainWindow();
  Activate(window.get());
  return window;
}

// Keys go where the keyboard focus is, as a person's typing would.
void Type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr) << "nothing has the keyboard focus";
  QTest::keyClick(focus, key, modifiers);
}

// An icon's accessible name, or a button's text.
QString FocusName() {
  QWidget* focus = QApplication::focusWidget();
  if (!focus) return QStringLiteral("(none)");
  if (auto* button = qobject_cast<QAbstractButton*>(focus)) return button->text();
  return AccessibleText(focus, QAccessible::Name);
}

// The menu of the icon that has the focus, an item by its mnemonic, then
// the answers for the boxes that follow.
ModalDialogDriver::Act PressInMenu(Qt::Key mnemonic) { return PressKey(mnemonic); }

TEST(Keyboard, TabAndArrowsWalkThePanelsAndTheirIcons) {
  WorkFolder folder;
  WriteFile("Office.Configuration", "A=1\r\n");
  WriteFile("Office.Configuration.Ini", "[Location]\r\nX=5\r\nY=5\r\n");
  WriteFile("Spare.Configuration", "A=1\r\n");
  WriteFile("Spare.Configuration.Ini", "[Location]\r\nX=5\r\nY=80\r\n");
  WriteFile("Lab.Configuration", "A=1\r\n");
  WriteFile("Lab.Configuration.Ini", "[Location]\r\nX=125\r\nY=5\r\n");
  WriteFile("Sim.Device", "[Device]\r\nIP=127.0.8.1\r\n");
  auto window = OpenActiveWindow();
  window->modeButton->setFocus();  // where a fresh window starts
  EXPECT_EQ(FocusName(), u"Moving"_s);

  struct Step {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QString focus;
  };
  const Step steps[] = {
      {Qt::Key_Tab, Qt::NoModifier, u"Configuration Office"_s},
      {Qt::Key_Down, Qt::NoModifier, u"Configuration Spare"_s},
      {Qt::Key_Down, Qt::NoModifier, u"Configuration Spare"_s},  // nothing further down
      {Qt::Key_Right, Qt::NoModifier, u"Configuration Lab"_s},
      {Qt::Key_Left, Qt::NoModifier, u"Configuration Office"_s},
      {Qt::Key_Down, Qt::NoModifier, u"Configuration Spare"_s},
      {Qt::Key_Tab, Qt::NoModifier, u"Device Sim"_s},
      {Qt::Key_Tab, Qt::NoModifier, u"Moving"_s},
      {Qt::Key_Tab, Qt::NoModifier, u"Configuration Spare"_s},  // back where it left the panel
      {Qt::Key_Backtab, Qt::ShiftModifier, u"Moving"_s},
      {Qt::Key_Backtab, Qt::ShiftModifier, u"Device Sim"_s},
  };
  for (const Step& step : steps) {
    Type(step.key, step.modifiers);
    EXPECT_EQ(FocusName(), step.focus) << QTest::toString(QKeySequence(step.key).toString());
  }
  // The focus frame is painted around the focused icon.
  EntryIcon* sim = IconNamed(window->devicePanel, "Sim");
  const QImage focused = sim->grab().toImage();
  window->modeButton->setFocus();
  const QImage plain = sim->grab().toImage();
  EXPECT_NE(focused, plain);
  EXPECT_EQ(focused.pixelColor(0, 20), sim->palette().color(QPalette::Highlight));

  // The mode button's shortcut, and the menus' mnemonics.
  Type(Qt::Key_M, Qt::ControlModifier);
  EXPECT_EQ(window->modeButton->text(), u"Dragging"_s);
  EXPECT_FALSE(window->MoveMode());
  ModalDialogDriver help({PressKey(Qt::Key_C), PressKey(Qt::Key_Return)});
  Type(Qt::Key_H, Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return help.StepsLeft() == 0; }, 5000));
  ASSERT_EQ(help.Met().size(), 2u);
  EXPECT_EQ(help.Met()[1].title, u"Contents"_s);
}

TEST(Keyboard, CopyWriteAndDeleteWithoutAMouse) {
  WorkFolder folder;
  SimRunner sim({"--listen", "127.0.8.5:0", "--kind", "kiv800"});
  WriteFile("Sim.Device", "[Device]\r\nIP=" + sim.HostPort() + "\r\n");
  WriteFile("Sim.Device.Ini", "[Location]\r\nX=5\r\nY=5\r\n");
  WriteFile("Office.Configuration", "Device=1\r\nA=1\r\n");
  WriteFile("Office.Configuration.Ini", "[Location]\r\nX=5\r\nY=5\r\n");
  WriteFile("Spare.Configuration", "Device=1\r\nA=1\r\n");
  WriteFile("Spare.Configuration.Ini", "[Location]\r\nX=5\r\nY=80\r\n");
  auto window = OpenActiveWindow();
  window->SetTimeouts({2000, 5000});
  window->modeButton->setFocus();

  // Copy: the Menu key on "Office", C, the device list (one device), the question.
  Type(Qt::Key_Tab);
  ASSERT_EQ(FocusName(), u"Configuration Office"_s);
  {
    ModalDialogDriver script({PressInMenu(Qt::Key_C), PressKey(Qt::Key_Return), PressKey(Qt::Key_Return)});
    Type(Qt::Key_Menu);
    ASSERT_EQ(script.Met().size(), 3u);
    EXPECT_EQ(script.Met()[0].className, u"QMenu"_s);
    EXPECT_EQ(script.Met()[1].title, u"Copy from device"_s);
    EXPECT_EQ(script.Met()[1].text, u"Device to copy into configuration \"Office\":"_s);
    EXPECT_EQ(script.Met()[2].text, u"Are you sure you want to overwrite your Varnel \"Office\" configuration"_s);
  }
  // The offscreen platform has no window manager to give the window back
  // its activation when a box closes; do what one would.
  Activate(window.get());
  EXPECT_EQ(window->StatusText(), u"Varnel \"Sim\" copied to configuration \"Office\""_s);
  EXPECT_NE(ReadFile("Office.Configuration").find("\r\nP3=Front+Desk\r\n"), std::string::npos);

  // Write: Shift+F10 on the device, W, the second configuration, the question.
  Type(Qt::Key_Tab);
  ASSERT_EQ(FocusName(), u"Device Sim"_s);
  {
    ModalDialogDriver script({PressInMenu(Qt::Key_W),
                              [](QWidget* list) {
                                QTest::keyClick(list->focusWidget(), Qt::Key_Down);
                                QTest::keyClick(list->focusWidget(), Qt::Key_Return);
                              },
                              PressKey(Qt::Key_Return)});
    Type(Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_EQ(script.Met().size(), 3u);
    EXPECT_EQ(script.Met()[1].title, u"Write to device"_s);
    EXPECT_EQ(script.Met()[1].text, u"Configuration to write to Varnel \"Sim\":"_s);
    EXPECT_EQ(script.Met()[2].text,
              u"Are you sure you want to overwrite your Varnel \"Sim\" configuration with configuration \"Spare\""_s);
  }
  Activate(window.get());
  EXPECT_EQ(window->StatusText(), u"Configuration \"Spare\" copied to Varnel \"Sim\""_s);
  const std::vector<std::string> requests = sim.HttpRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].rfind("POST /admin/avarnel.kiv HTTP/1.0\r\n", 0), 0u) << requests[1];
  EXPECT_EQ(requests[1].substr(requests[1].size() - 3), "A=1");

  // Delete: back to the configurations, down to "Spare", the Delete key.
  Type(Qt::Key_Tab);
  Type(Qt::Key_Tab);
  Type(Qt::Key_Down);
  ASSERT_EQ(FocusName(), u"Configuration Spare"_s);
  {
    ModalDialogDriver script({PressKey(Qt::Key_Return)});
    Type(Qt::Key_Delete);
    ASSERT_EQ(script.Met().size(), 1u);
    EXPECT_EQ(script.Met()[0].text, u"Are you sure you want to delete Configuration Spare"_s);
  }
  Activate(window.get());
  EXPECT_FALSE(FileExists("Spare.Configuration"));
  EXPECT_FALSE(FileExists("Spare.Configuration.Ini"));
  EXPECT_EQ(FocusName(), u"Configuration Office"_s) << "the keyboard stays in the panel";

  // The menu's Delete on the last configuration, answered No, keeps it.
  {
    ModalDialogDriver script({PressInMenu(Qt::Key_D), PressKey(Qt::Key_Escape)});
    Type(Qt::Key_Menu);
    ASSERT_EQ(script.Met().size(), 2u);
    EXPECT_EQ(script.Met()[1].text, u"Are you sure you want to delete Configuration Office"_s);
  }
  EXPECT_TRUE(FileExists("Office.Configuration"));
}

// With nothing to pick, the menu's transfers say so and do nothing.
TEST(Keyboard, TransferWithNoOtherEntrySaysSo) {
  WorkFolder folder;
  WriteFile("Office.Configuration", "Device=1\r\nA=1\r\n");
  auto window = OpenActiveWindow();
  EntryIcon* office = IconNamed(window->configurationPanel, "Office");
  ASSERT_NE(office, nullptr);
  ModalDialogDriver script({PressKey(Qt::Key_Return)});
  office->WriteToDevice();
  ASSERT_EQ(script.Met().size(), 1u);
  EXPECT_EQ(script.Met()[0].title, u"Write to device"_s);
  EXPECT_EQ(script.Met()[0].text, u"There is no device to choose."_s);
  EXPECT_EQ(window->StatusText(), u""_s);
}

}  // namespace
