// The main window: modes and the settings file, loading the entries, New
// Entry, names, Edit Details, deletion, rearranging and the drop rules.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <filesystem>
#include <ostream>
#include <utility>

#include "ConfigurationDetailsDialog.h"
#include "DeviceDetailsDialog.h"
#include "GradientButton.h"
#include "GradientPanel.h"
#include "IconNamed.h"
#include "MainWindow.h"
#include "ManagerTestSupport.h"
#include "ProfileFile.h"
#include "VarnelSettings.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const std::string kTenSettings = "A=1\r\nB=2\r\n";

// Collects the entry names in the order MainWindow::Icons gives them, so the vector comparisons
// below check both which icons exist and their order.
std::vector<std::string> Names(QWidget* panel) {
  std::vector<std::string> names;
  for (EntryIcon* icon : MainWindow::Icons(panel)) names.push_back(icon->EntryName());
  return names;
}

// A failed stat gives 0. The Edit Details test compares inodes taken before and after the window's
// life, so an entry file deleted and written anew under the same name would show up as a different
// number.
ino_t Inode(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Sets the value directly instead of typing it, so names holding a tab or a line feed reach the
// dialog exactly as given. Any other modal is closed, so the script moves on and the counts
// checked by the test show the surprise.
ModalDialogDriver::Act SetTextAndAccept(const QString& text) {
  return [text](QWidget* modal) {
    auto* input = qobject_cast<QInputDialog*>(modal);
    // The comma expression closes the modal and still returns void, which matches the lambda's
    // other path.
    if (!input) return modal->close(), void();
    input->setTextValue(text);
    input->accept();
  };
}

// Picks "Edit Details" from the icon's popup menu with the keyboard.
ModalDialogDriver::Act ChooseEditDetails() {
  return [](QWidget* modal) {
    auto* menu = qobject_cast<QMenu*>(modal);
    // An empty menu or a modal that is not a menu is closed, so a wrong popup cannot leave the
    // test waiting.
    if (!menu || menu->actions().isEmpty()) return modal->close(), void();
    // The test relies on "Edit Details" being the first action of the popup; Return then triggers
    // the highlighted action.
    menu->setActiveAction(menu->actions().first());
    QTest::keyClick(menu, Qt::Key_Return);
  };
}

// The click goes through the window handle at (10, 10) inside the icon, so it lands on the picture
// and not on the caption. The caption starts 42 pixels below the icon's top, as the New Entry test
// shows, and a right click on a caption opens no menu.
void RightClick(MainWindow& window, QWidget* icon) {
  const QPoint inWindow = icon->mapTo(&window, QPoint(10, 10));
  QTest::mouseClick(window.windowHandle(), Qt::RightButton, Qt::NoModifier, inWindow);
}

// qWaitFor keeps processing events while it polls. A right-click menu and the dialog it opens can
// then run their script steps. The function returns false after 5000 ms, so the caller's ASSERT
// fails instead of hanging.
bool WaitUntilDone(const ModalDialogDriver& script) {
  return QTest::qWaitFor([&] { return script.StepsLeft() == 0; }, 5000);
}

// The tests use relative file names and compare FolderListing with exact lists, some of them
// empty. They therefore rely on the folder held by this member being the working directory and
// starting with no files.
class MainWindowTest : public ::testing::Test {
 protected:
  WorkFolder folder;
};

// ---- modes ----------------------------------------------------------------

struct ModeCase {
  const char* what;
  // When this is set, its text is written as VarnelConfig.Ini before the window opens.
  const char* stored;  // nullptr: no settings file
  // This is the mode expected after loading: true for Moving, false for Dragging.
  bool moving;
  // When true, the stored text is expected to be replaced by a file in which MOVE_MODE in section
  // "DEFAULT" reads "0".
  bool rewritten;
};

// gtest calls this to print the case's description in failure messages instead of the raw bytes of
// the struct.
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.what; }

class StoredMode : public MainWindowTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(StoredMode, ButtonCaptionAndWhatIsWrittenAtStart) {
  const ModeCase& c = GetParam();
  if (c.stored) WriteFile("VarnelConfig.Ini", c.stored);
  {
    // The window lives only in this block, so the file checks after it see everything written both
    // at start and on closing.
    auto window = OpenMainWindow();
    EXPECT_EQ(window->MoveMode(), c.moving) << c.what;
    EXPECT_EQ(window->modeButton->text(), c.moving ? u"Moving"_s : u"Dragging"_s) << c.what;
  }
  // With no settings file at the start, opening and closing the window still leaves no file
  // behind.
  if (!c.stored) {
    EXPECT_FALSE(FileExists("VarnelConfig.Ini")) << c.what;
  } else if (!c.rewritten) {
    // A Moving value, whatever its spelling, stays byte for byte as stored.
    EXPECT_EQ(ReadFile("VarnelConfig.Ini"), c.stored) << c.what;
  } else {
    EXPECT_EQ(ProfileFile("VarnelConfig.Ini").ReadString("DEFAULT", "MOVE_MODE", "?"), "0") << c.what;
  }
}

// Traced through the cases: 1, 7 and "yes" all give Moving, and so does a missing file. Only a
// value reading as zero, "0" or "0x0", gives Dragging. Section and key names match in any letter
// case. Only the two Dragging cases have their file rewritten.
INSTANTIATE_TEST_SUITE_P(
    Settings, StoredMode,
    ::testing::Values(ModeCase{"no settings file", nullptr, true, false},
                      ModeCase{"Moving stored", "[DEFAULT]\r\nMOVE_MODE=1\r\n", true, false},
                      ModeCase{"any other number is Moving", "[DEFAULT]\r\nMOVE_MODE=7\r\n", true, false},
                      ModeCase{"not a number", "[DEFAULT]\r\nMOVE_MODE=yes\r\n", true, false},
                      ModeCase{"Dragging, other letter case", "[default]\r\nmove_mode=0\r\n", false, true},
                      ModeCase{"Dragging in hexadecimal", "[DEFAULT]\r\nMOVE_MODE=0x0\r\n", false, true}));

// No settings file exists here, so the window starts in Moving mode. In that mode a press does not
// start a drag and the icon offers a context menu.
TEST_F(MainWindowTest, ModeButtonSwitchesIconsAndStoresTheMode) {
  WriteFile("D.Device", "[Device]\r\nIP=127.0.8.1\r\n");
  auto window = OpenMainWindow();
  EntryIcon* icon = IconNamed(window->devicePanel, "D");
  ASSERT_NE(icon, nullptr);
  EXPECT_FALSE(icon->StartsDragOnPress());
  EXPECT_NE(icon->ContextMenu(), nullptr);

  // Each click flips the mode and writes MOVE_MODE at once, before the window closes: 0 for
  // Dragging and 1 for Moving.
  QTest::mouseClick(window->modeButton, Qt::LeftButton);
  EXPECT_EQ(window->modeButton->text(), u"Dragging"_s);
  EXPECT_TRUE(icon->StartsDragOnPress());
  EXPECT_EQ(ProfileFile("VarnelConfig.Ini").ReadString("DEFAULT", "MOVE_MODE", "?"), "0");

  QTest::mouseClick(window->modeButton, Qt::LeftButton);
  EXPECT_EQ(window->modeButton->text(), u"Moving"_s);
  EXPECT_FALSE(icon->StartsDragOnPress());
  EXPECT_EQ(ProfileFile("VarnelConfig.Ini").ReadString("DEFAULT", "MOVE_MODE", "?"), "1");
}

TEST_F(MainWindowTest, DesignSizeGivesThePanelsTheirSizes) {
  auto window = OpenMainWindow();
  EXPECT_EQ(window->windowTitle(), u"Varnel Manager Ver 2.0"_s);
  EXPECT_EQ(window->configurationPanel->size(), QSize(386, 389));
  EXPECT_EQ(window->devicePanel->size(), QSize(198, 389));
  EXPECT_EQ(window->toolStrip->width(), 97);
  EXPECT_EQ(window->statusBar()->height(), 19);
  // This is the distance of New Entry from the tool strip's bottom edge. Growing the window by 100
  // by 120 pixels must leave it unchanged.
  const int fromBottom = window->toolStrip->height() - window->newEntryIcon->y();
  window->resize(window->width() + 100, window->height() + 120);
  QCoreApplication::processEvents();
  EXPECT_EQ(window->toolStrip->height() - window->newEntryIcon->y(), fromBottom) << "New Entry stays at the bottom";
  // Only the configuration panel takes up the added width; the device panel stays at 198.
  EXPECT_EQ(window->devicePanel->width(), 198) << "the device side keeps its width";
}

// ---- loading --------------------------------------------------------------

TEST_F(MainWindowTest, LoadEntriesNamesPositionsAndAddresses) {
  // The position file gives X in hexadecimal, and 0x20 is expected to load as 32. The negative Y
  // of -7 is kept as it is, not clamped to the panel.
  WriteFile("a.b.Configuration", kTenSettings);
  WriteFile("a.b.Configuration.Ini", "[Location]\r\nX=0x20\r\nY=-7\r\n");
  // These two names differ only in letter case. Only one icon appears, "OFFICE", the one listed
  // first.
  WriteFile("OFFICE.Configuration", kTenSettings);
  WriteFile("Office.Configuration", kTenSettings);
  // This ending is in lower case and still counts as a configuration. notes.txt, written next, has
  // no entry ending and gives no icon.
  WriteFile("lower.configuration", kTenSettings);
  WriteFile("notes.txt", "x");
  // The section and key are in lower case here, yet the address is still read, so the profile
  // lookups ignore letter case.
  WriteFile("P.Device", "[device]\r\nip=10.0.1.1:123\r\n");
  WriteFile("P.Device.Ini", "[Location]\r\nX=abc\r\nY=12\r\n");
  // An empty device file still gives an icon named "Q".
  WriteFile("Q.DEVICE", "");
  // The listing taken before the window opens is compared after it closes. Loading, and closing
  // without changes, must create, rename or delete no file.
  const auto before = FolderListing();
  {
    ModalDialogDriver script;
    auto window = OpenMainWindow();
    // A driver with no steps records every modal it meets. None may appear while loading these
    // files.
    EXPECT_TRUE(script.Met().empty());
    EXPECT_EQ(Names(window->configurationPanel), (std::vector<std::string>{"OFFICE", "a.b", "lower"}))
        << "two names differing in case give one icon, the first listed";
    EXPECT_EQ(Names(window->devicePanel), (std::vector<std::string>{"P", "Q"}));
    // X is 0x20, which is 32, and Y is -7.
    EXPECT_EQ(IconNamed(window->configurationPanel, "a.b")->pos(), QPoint(32, -7));
    EXPECT_EQ(IconNamed(window->configurationPanel, "OFFICE")->pos(), QPoint(0, 0)) << "no position file";
    EntryIcon* p = IconNamed(window->devicePanel, "P");
    // "abc" falls back to 0 for X alone; Y=12 from the same file is still used.
    EXPECT_EQ(p->pos(), QPoint(0, 12)) << "X that is not a number reads as 0";
    EXPECT_EQ(p->Address(), "10.0.1.1:123");
    // The file holds two lines, A=1 and B=2, so a count of 2 shows it was parsed.
    EXPECT_EQ(IconNamed(window->configurationPanel, "lower")->Settings().settingsList.Count(), 2)
        << "the file found is the one loaded, whatever the letter case of its ending";
    // Loading an icon from its files does not mark it changed.
    EXPECT_FALSE(p->Changed());
  }
  EXPECT_EQ(FolderListing(), before) << "loading and closing writes nothing";
}

TEST_F(MainWindowTest, FolderNamedLikeAConfigurationGivesAnEntry) {
  // A directory with a configuration ending counts as an entry. Its read error is reported in a
  // message box, and loading then goes on with the other files.
  std::filesystem::create_directory("x.Configuration");
  WriteFile("z.Configuration", kTenSettings);
  // The one step answers the error box with OK so that loading can finish.
  ModalDialogDriver script({PressButton(QMessageBox::Ok)});
  auto window = OpenMainWindow();
  EXPECT_EQ(Names(window->configurationPanel), (std::vector<std::string>{"x", "z"}));
  ASSERT_EQ(script.Met().size(), 1u);
  EXPECT_EQ(script.Met()[0].title, u"VarnelManager"_s);
  EXPECT_EQ(script.Met()[0].text,
            u"Configuration \"x\" could not be loaded from x.Configuration: Cannot read file \"x.Configuration\". Is "
            "a directory\n\nThe file is left as it is and its entry takes part in no copy. Mend or remove the file, "
            "then start VarnelManager again."_s);
}

// ---- New Entry ------------------------------------------------------------

struct PanelCase {
  const char* what;
  // true puts the drop on the device panel, false on the configuration panel.
  bool devices;
};

void PrintTo(const PanelCase& c, std::ostream* os) { *os << c.what; }

class NewEntryOnPanel : public MainWindowTest, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(NewEntryOnPanel, AsksTheNamePlacesTheIconAndWritesThePosition) {
  const PanelCase& c = GetParam();
  const std::string suffix = c.devices ? ".Device" : ".Configuration";
  {
    auto window = OpenMainWindow();
    GradientPanel* panel = c.devices ? window->devicePanel : window->configurationPanel;
    // The name box opens during the drop, so the script has to exist before the drag starts.
    ModalDialogDriver script({TypeAndAccept(u"Lab 1"_s)});
    // The press on New Entry is at (30, 20) and the release at (70, 150) in the panel's
    // coordinates.
    DragWithMouse(window->newEntryIcon, QPoint(30, 20), panel, QPoint(70, 150));
    ASSERT_EQ(script.Met().size(), 1u);
    EXPECT_EQ(script.Met()[0].title, c.devices ? u"New Device"_s : u"New Configuration"_s);
    EXPECT_EQ(script.Met()[0].text, c.devices ? u"Device Name"_s : u"Configuration Name"_s);
    EntryIcon* icon = IconNamed(panel, "Lab 1");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->IsDevice(), c.devices);
    EXPECT_TRUE(icon->IsNew());
    // The icon's top-left corner is at (70, 150).
    EXPECT_EQ(icon->pos(), QPoint(70, 150)) << "the top-left corner goes where the button was released";
    // The caption sits 42 pixels below the icon's top: 150 + 42 = 192.
    EXPECT_EQ(icon->CaptionGeometry().topLeft(), QPoint(70, 192));
    // The spot FindFreePlace chose is written at once; the drop point at the end.
    ProfileFile position("Lab 1" + suffix + ".Ini");
    // Both coordinates read 5 while the window is still open.
    EXPECT_EQ(position.ReadInteger("Location", "X", -1), 5);
    EXPECT_EQ(position.ReadInteger("Location", "Y", -1), 5);
    // While the window is open, only the position file exists.
    EXPECT_FALSE(FileExists("Lab 1" + suffix));
  }
  // After closing, the position file holds the drop point, 70 and 150, in place of the first spot,
  // 5 and 5.
  ProfileFile position("Lab 1" + suffix + ".Ini");
  EXPECT_EQ(position.ReadInteger("Location", "X", -1), 70);
  EXPECT_EQ(position.ReadInteger("Location", "Y", -1), 150);
  EXPECT_FALSE(FileExists("Lab 1" + suffix)) << "an entry without content gets no entry file";
  // The position file is the only file in the folder.
  EXPECT_EQ(FolderListing(), std::vector<std::string>{"Lab 1" + suffix + ".Ini"});
}

TEST_P(NewEntryOnPanel, CancelCreatesNothing) {
  auto window = OpenMainWindow();
  GradientPanel* panel = GetParam().devices ? window->devicePanel : window->configurationPanel;
  // Escape cancels the name box. No icon and no file may follow, not even a position file.
  ModalDialogDriver script({PressKey(Qt::Key_Escape)});
  DragWithMouse(window->newEntryIcon, QPoint(30, 20), panel, QPoint(70, 150));
  EXPECT_EQ(script.Met().size(), 1u);
  EXPECT_TRUE(MainWindow::Icons(panel).empty());
  EXPECT_TRUE(FolderListing().empty());
}

INSTANTIATE_TEST_SUITE_P(Panels, NewEntryOnPanel,
                         ::testing::Values(PanelCase{"configurations", false}, PanelCase{"devices", true}));

// With no settings file the window is in Moving mode. The three targets below refuse New Entry
// while the drag is in progress.
TEST_F(MainWindowTest, NewEntryIsRefusedInDraggingModeOnIconsAndOnTheTrash) {
  WriteFile("C.Configuration", kTenSettings);
  // The target icon sits at (100, 100), so its picture and its caption are clear of the panel's
  // other spots.
  WriteFile("C.Configuration.Ini", "[Location]\r\nX=100\r\nY=100\r\n");
  auto window = OpenMainWindow();
  EntryIcon* icon = IconNamed(window->configurationPanel, "C");
  ModalDialogDriver script;
  struct Target {
    const char* what;
    QWidget* widget;
    QPoint point;
  };
  // Each target is tried with a full press, move and release, so every round starts a fresh drag.
  for (const Target& t : {Target{"an icon", icon, {20, 20}}, Target{"the trash can", window->trashCan, {10, 10}},
                          Target{"a caption", icon, icon->CaptionRect().topLeft() + QPoint(2, 2)}}) {
    QTest::mousePress(window->newEntryIcon, Qt::LeftButton, Qt::NoModifier, QPoint(30, 20));
    // mouseMove takes coordinates relative to the widget that was pressed. The target point is
    // therefore mapped into the window and from there into New Entry's coordinates.
    const QPoint there = window->newEntryIcon->mapFrom(window.get(), t.widget->mapTo(window.get(), t.point));
    QTest::mouseMove(window->newEntryIcon, there);
    EXPECT_FALSE(window->DragAccepted()) << t.what;
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    // A refused spot shows the forbidden cursor. The drag sets that shape as an application
    // override cursor.
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ForbiddenCursor) << t.what;
    QTest::mouseRelease(window->newEntryIcon, Qt::LeftButton, Qt::NoModifier, there);
  }
  // The click switches to Dragging mode. From then on, even the empty panel that accepted the drop
  // in Moving mode refuses it.
  QTest::mouseClick(window->modeButton, Qt::LeftButton);
  QTest::mousePress(window->newEntryIcon, Qt::LeftButton, Qt::NoModifier, QPoint(30, 20));
  const QPoint onPanel =
      window->newEntryIcon->mapFrom(window.get(), window->devicePanel->mapTo(window.get(), QPoint(50, 50)));
  QTest::mouseMove(window->newEntryIcon, onPanel);
  EXPECT_FALSE(window->DragAccepted()) << "the panels refuse every drop in Dragging mode";
  QTest::mouseRelease(window->newEntryIcon, Qt::LeftButton, Qt::NoModifier, onPanel);
  // Releasing over a refused spot ends the drag and removes its override cursor.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the drag cursor is gone after the drop";
  // No name box appears, because no refused drop ever reached the point of asking for a name.
  EXPECT_TRUE(script.Met().empty()) << "no name was asked for";
  EXPECT_EQ(Names(window->configurationPanel), std::vector<std::string>{"C"});
  EXPECT_TRUE(MainWindow::Icons(window->devicePanel).empty());
}

// ---- names ----------------------------------------------------------------

struct NameCase {
  const char* what;
  std::string name;
  bool accepted;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.what; }

class NewEntryNames : public MainWindowTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NewEntryNames, RefusedNamesChangeNothing) {
  const NameCase& c = GetParam();
  WriteFile("Office.Configuration", kTenSettings);
  WriteFile("Office.Device", "[Device]\r\nIP=127.0.8.1\r\n");
  auto window = OpenMainWindow();
  // This file appears only after loading, so no icon stands for it. The name checks must still see
  // it on disk.
  WriteFile("Left.Configuration", "kept=1\r\n");  // arrived after the start: no icon shows it
  const auto before = FolderListing();
  // The second step closes the "Invalid Name" box. When a name is accepted, that box never opens
  // and the step stays unused.
  ModalDialogDriver script(
      {SetTextAndAccept(QString::fromLatin1(c.name.data(), c.name.size())), PressButton(QMessageBox::Ok)});
  // The drop point is (200, 200) on the configuration panel.
  DragWithMouse(window->newEntryIcon, QPoint(30, 20), window->configurationPanel, QPoint(200, 200));
  if (c.accepted) {
    EXPECT_EQ(script.Met().size(), 1u) << c.what;
    EXPECT_NE(IconNamed(window->configurationPanel, c.name), nullptr) << c.what;
    return;
  }
  // A refused name gives two modals: the name box, then the refusal.
  ASSERT_EQ(script.Met().size(), 2u) << c.what;
  EXPECT_EQ(script.Met()[1].title, u"Invalid Name"_s) << c.what;
  EXPECT_FALSE(script.Met()[1].text.isEmpty());
  EXPECT_EQ(Names(window->configurationPanel), (std::vector<std::string>{"Office"})) << c.what;
  // A refused name creates no file, not even a position file, and the folder stays as it was.
  EXPECT_EQ(FolderListing(), before) << c.what;
  EXPECT_EQ(ReadFile("Left.Configuration"), "kept=1\r\n");
}

// Traced through the cases: names that are refused are empty ones, names with a slash, backslash,
// tab or line feed, "." and "..", an icon's name in any letter case, and a file's name only in the
// same case. "a..b" is accepted, so dots are refused only as the whole name. "left" is accepted
// beside Left.Configuration, while "OFFICE" is refused beside the icon "Office".
INSTANTIATE_TEST_SUITE_P(Names, NewEntryNames,
                         ::testing::Values(NameCase{"empty", "", false}, NameCase{"slash", "a/b", false},
                                           NameCase{"backslash", "a\\b", false}, NameCase{"tab", "a\tb", false},
                                           NameCase{"line feed", "a\nb", false}, NameCase{"dot", ".", false},
                                           NameCase{"dot dot", "..", false}, NameCase{"same name", "Office", false},
                                           NameCase{"other letter case", "OFFICE", false},
                                           NameCase{"file of an entry without icon", "left", true},
                                           NameCase{"file of an entry without icon, same case", "Left", false},
                                           NameCase{"Latin-1 letters", "B\xFCro \xE9t\xE9", true},
                                           NameCase{"dots inside", "a..b", true}));

// ---- Edit Details ---------------------------------------------------------

TEST_F(MainWindowTest, RenameChangingOnlyLetterCaseRenamesBothFiles) {
  // The files start with the lower-case name "office", and the rename only changes letter case.
  WriteFile("office.Configuration", kTenSettings);
  WriteFile("office.Configuration.Ini", "[Location]\r\nX=40\r\nY=50\r\n");
  {
    auto window = OpenMainWindow();
    EntryIcon* icon = IconNamed(window->configurationPanel, "office");
    // The first step picks Edit Details from the popup. The second step finds the name box filled
    // with the current name and changes only its first letter.
    ModalDialogDriver script({ChooseEditDetails(), [](QWidget* dialog) {
                                auto* edit = qobject_cast<ConfigurationDetailsDialog*>(dialog);
                                ASSERT_NE(edit, nullptr);
                                EXPECT_EQ(edit->nameEdit->text(), u"office"_s);
                                edit->nameEdit->setText(u"Office"_s);
                                // Return in the name box accepts the dialog.
                                QTest::keyClick(edit->nameEdit, Qt::Key_Return);
                              }});
    RightClick(*window, icon);
    // The popup and the dialog open from the event loop after the right click, so the test has to
    // wait for both steps to run.
    ASSERT_TRUE(WaitUntilDone(script));
    // The short wait lets events queued after the dialog closes be processed before the checks.
    QTest::qWait(20);
    EXPECT_EQ(icon->EntryName(), "Office");
    EXPECT_EQ(icon->CaptionText(), u"Office"_s);
    // Only the new spellings remain, so both files were renamed, not copied.
    EXPECT_EQ(FolderListing(), (std::vector<std::string>{"Office.Configuration", "Office.Configuration.Ini"}));
  }
  // The content and the position survive the rename.
  EXPECT_EQ(ReadFile("Office.Configuration"), kTenSettings);
  EXPECT_EQ(ProfileFile("Office.Configuration.Ini").ReadInteger("Location", "X", -1), 40);
}

TEST_F(MainWindowTest, RenameOntoAnotherEntrysNameIsRefused) {
  WriteFile("One.Configuration", kTenSettings);
  WriteFile("Two.Configuration", "C=3\r\n");
  auto window = OpenMainWindow();
  EntryIcon* one = IconNamed(window->configurationPanel, "One");
  ModalDialogDriver script({[](QWidget* dialog) {
                              auto* edit = qobject_cast<ConfigurationDetailsDialog*>(dialog);
                              ASSERT_NE(edit, nullptr);
                              // "TWO" differs from the existing "Two" only in case, and it is
                              // still refused.
                              edit->nameEdit->setText(u"TWO"_s);
                              edit->accept();
                            },
                            PressButton(QMessageBox::Ok)});
  // EditDetails is called directly, and the dialog opens without a popup menu.
  one->EditDetails();
  // The second modal is the refusal. After it, both files remain with their old content and the
  // icon keeps its name.
  ASSERT_EQ(script.Met().size(), 2u);
  EXPECT_EQ(script.Met()[1].title, u"Invalid Name"_s);
  EXPECT_EQ(one->EntryName(), "One");
  EXPECT_EQ(ReadFile("One.Configuration"), kTenSettings);
  EXPECT_EQ(ReadFile("Two.Configuration"), "C=3\r\n");
}

TEST_F(MainWindowTest, DeviceDetailsOkWithoutChangeWritesNothing) {
  WriteFile("D.Device", "[Device]\r\nIP=127.0.8.1:80\r\n");
  WriteFile("D.Device.Ini", "[Location]\r\nX=10\r\nY=20\r\n");
  // The inodes are taken before the window opens and compared after it closes.
  const ino_t deviceFile = Inode("D.Device");
  const ino_t positionFile = Inode("D.Device.Ini");
  {
    auto window = OpenMainWindow();
    EntryIcon* icon = IconNamed(window->devicePanel, "D");
    ModalDialogDriver script({[](QWidget* dialog) {
      auto* edit = qobject_cast<DeviceDetailsDialog*>(dialog);
      ASSERT_NE(edit, nullptr);
      EXPECT_EQ(edit->nameEdit->text(), u"D"_s);
      EXPECT_EQ(edit->addressEdit->text(), u"127.0.8.1:80"_s);
      // Return in the address box is the OK of the dialog.
      QTest::keyClick(edit->addressEdit, Qt::Key_Return);
    }});
    icon->EditDetails();
    EXPECT_EQ(script.Met().size(), 1u);
    EXPECT_TRUE(icon->Changed()) << "OK marks the device changed even without a change";
  }
  // An unchanged inode means the entry file was not removed and written anew when the window
  // closed.
  EXPECT_EQ(Inode("D.Device"), deviceFile) << "equal values are not written again";
  EXPECT_EQ(Inode("D.Device.Ini"), positionFile);
  EXPECT_EQ(FolderListing(), (std::vector<std::string>{"D.Device", "D.Device.Ini"}));
}

TEST_F(MainWindowTest, DeviceDetailsNewAddressIsWrittenAtTheEndAndEscapeChangesNothing) {
  WriteFile("D.Device", "[Device]\r\nIP=127.0.8.1\r\n");
  {
    auto window = OpenMainWindow();
    EntryIcon* icon = IconNamed(window->devicePanel, "D");
    // The first dialog is left with Escape after typing a new address, and the second is then
    // accepted with a new address and a new name.
    ModalDialogDriver script({[](QWidget* dialog) {
                                auto* edit = qobject_cast<DeviceDetailsDialog*>(dialog);
                                ASSERT_NE(edit, nullptr);
                                edit->addressEdit->setText(u"127.0.8.9:8080"_s);
                                QTest::keyClick(edit->addressEdit, Qt::Key_Escape);
                              },
                              [](QWidget* dialog) {
                                auto* edit = qobject_cast<DeviceDetailsDialog*>(dialog);
                                ASSERT_NE(edit, nullptr);
                                // The typed text from the first call is gone. The box shows the
                                // stored address again.
                                EXPECT_EQ(edit->addressEdit->text(), u"127.0.8.1"_s) << "the box is filled again";
                                edit->addressEdit->setText(u"127.0.8.2:8080"_s);
                                edit->nameEdit->setText(u"Desk"_s);
                                QTest::keyClick(edit->nameEdit, Qt::Key_Return);
                              }});
    icon->EditDetails();
    // After Escape, the address is unchanged and the icon is not marked.
    EXPECT_EQ(icon->Address(), "127.0.8.1");
    EXPECT_FALSE(icon->Changed());
    icon->EditDetails();
    EXPECT_EQ(icon->Address(), "127.0.8.2:8080");
    EXPECT_EQ(icon->EntryName(), "Desk");
    // The icon's accessible name and description follow the new name and address straight away.
    EXPECT_EQ(AccessibleText(icon, QAccessible::Name), u"Device Desk"_s);
    EXPECT_EQ(AccessibleText(icon, QAccessible::Description), u"Address 127.0.8.2:8080"_s);
    // The entry file already carries the new name while the window is open, but its address is
    // still the old one. The new address reaches the file when the window closes.
    EXPECT_EQ(ProfileFile("Desk.Device").ReadString("Device", "IP", ""), "127.0.8.1") << "written at the end";
  }
  EXPECT_EQ(ProfileFile("Desk.Device").ReadString("Device", "IP", ""), "127.0.8.2:8080");
  // The rename leaves no file under the old name.
  EXPECT_FALSE(FileExists("D.Device"));
}

// An address is only a host and a port: credentials typed into it would be
// sent by the HTTP client. The dialog says so and stays open; Cancel keeps
// the old address.
TEST_F(MainWindowTest, DeviceDetailsRefuseAnAddressThatIsNotAHostAndPort) {
  WriteFile("D.Device", "[Device]\r\nIP=127.0.8.1\r\n");
  const std::string deviceFile = ReadFile("D.Device");
  {
    auto window = OpenMainWindow();
    EntryIcon* icon = IconNamed(window->devicePanel, "D");
    // The steps are: the dialog with credentials and Return, the refusal box with OK, the dialog
    // again with the text still in it and Escape, and then a second call with a valid address
    // padded with spaces.
    ModalDialogDriver script({[](QWidget* dialog) {
                                auto* edit = qobject_cast<DeviceDetailsDialog*>(dialog);
                                ASSERT_NE(edit, nullptr);
                                edit->addressEdit->setText(u"admin:secret@127.0.8.5"_s);
                                QTest::keyClick(edit->addressEdit, Qt::Key_Return);
                              },
                              PressButton(QMessageBox::Ok),
                              [](QWidget* dialog) {
                                auto* edit = qobject_cast<DeviceDetailsDialog*>(dialog);
                                ASSERT_NE(edit, nullptr);
                                EXPECT_EQ(edit->addressEdit->text(), u"admin:secret@127.0.8.5"_s) << "kept for mending";
                                QTest::keyClick(edit->addressEdit, Qt::Key_Escape);
                              },
                              [](QWidget* dialog) {
                                auto* edit = qobject_cast<DeviceDetailsDialog*>(dialog);
                                ASSERT_NE(edit, nullptr);
                                edit->addressEdit->setText(u" lab-7.example:8080 "_s);
                                QTest::keyClick(edit->addressEdit, Qt::Key_Return);
                              }});
    icon->EditDetails();
    // The first EditDetails call meets three modals: the details dialog, the "Invalid Address"
    // box, and the details dialog once more.
    ASSERT_EQ(script.Met().size(), 3u);
    EXPECT_EQ(script.Met()[1].title, u"Invalid Address"_s);
    EXPECT_EQ(script.Met()[1].text,
              u"An address cannot hold a user name or password. Type a host name or an IPv4 address, followed by \":\" "
              "and a port when it is not 80 (eg 10.0.1.1:123)."_s);
    // Escape after the refusal keeps the stored address, and the icon is not marked.
    EXPECT_EQ(icon->Address(), "127.0.8.1");
    EXPECT_FALSE(icon->Changed());

    icon->EditDetails();
    EXPECT_EQ(icon->Address(), "lab-7.example:8080") << "the spaces around it are dropped";
    // Every step was used, so no modal appeared that the script did not expect.
    EXPECT_EQ(script.StepsLeft(), 0u);
  }
  // The trimmed address is what the entry file holds after closing.
  EXPECT_EQ(ProfileFile("D.Device").ReadString("Device", "IP", ""), "lab-7.example:8080");
}

// ---- deletion ---------------------------------------------------------------

TEST_F(MainWindowTest, TrashDeletesExactlyTheTwoFilesAfterYes) {
  // Besides the N device, the folder holds files whose names are close to its own: a configuration
  // N with the same base name, a ".bak" file and "NN". All of them must survive the deletion.
  WriteFile("N.Device", "[Device]\r\nIP=127.0.8.1\r\n");
  WriteFile("N.Device.Ini", "[Location]\r\nX=10\r\nY=10\r\n");
  WriteFile("N.Configuration", kTenSettings);
  WriteFile("N.Configuration.Ini", "[Location]\r\nX=10\r\nY=10\r\n");
  WriteFile("N.Device.bak", "x");
  WriteFile("NN.Device", "[Device]\r\nIP=127.0.8.2\r\n");
  {
    auto window = OpenMainWindow();
    EntryIcon* icon = IconNamed(window->devicePanel, "N");
    // Moved first, so the icon is changed; a deleted icon still never writes.
    QTest::mousePress(icon, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseMove(icon, QPoint(25, 45));
    QTest::mouseRelease(icon, Qt::LeftButton, Qt::NoModifier, QPoint(25, 45));
    ASSERT_TRUE(icon->Changed());
    // The switch to Dragging mode lets the next press start a drag to the trash can. It also
    // writes VarnelConfig.Ini, which is why that file shows up in the final listing.
    QTest::mouseClick(window->modeButton, Qt::LeftButton);

    // "No" must leave the files and the icon as they are.
    ModalDialogDriver no({PressButton(QMessageBox::No)});
    DragWithMouse(icon, QPoint(10, 10), window->trashCan, QPoint(10, 10));
    ASSERT_EQ(no.Met().size(), 1u);
    EXPECT_EQ(no.Met()[0].title, u"Confirm"_s);
    EXPECT_EQ(no.Met()[0].text, u"Are you sure you want to delete Device N"_s);
    EXPECT_TRUE(FileExists("N.Device"));

    // The second drag is answered with Yes.
    ModalDialogDriver yes({PressButton(QMessageBox::Yes)});
    DragWithMouse(icon, QPoint(10, 10), window->trashCan, QPoint(10, 10));
    EXPECT_EQ(yes.Met().size(), 1u);
    EXPECT_TRUE(icon->Deleted());
    EXPECT_TRUE(icon->isHidden());
    // A deleted icon no longer appears in the panel's list, and DeviceExists no longer finds its
    // name.
    EXPECT_EQ(Names(window->devicePanel), std::vector<std::string>{"NN"});
    EXPECT_FALSE(window->DeviceExists("N"));
  }
  // Only N.Device and N.Device.Ini are gone. Although the icon was changed, closing does not write
  // its position back.
  EXPECT_EQ(FolderListing(), (std::vector<std::string>{"N.Configuration", "N.Configuration.Ini", "N.Device.bak",
                                                       "NN.Device", "VarnelConfig.Ini"}));
}

// Deleting a configuration removes its file but keeps its kept versions: a
// configuration deleted by mistake can be brought back from its history.
TEST_F(MainWindowTest, TrashQuestionNamesAConfigurationAndItsHistoryStays) {
  WriteFile("Lab.Configuration", kTenSettings);
  // Dragging mode is stored beforehand, so a press on the icon starts the drag to the trash can.
  WriteFile("VarnelConfig.Ini", "[DEFAULT]\r\nMOVE_MODE=0\r\n");
  std::filesystem::create_directories("history/Lab");
  WriteFile("history/Lab/20261201T101010.000000Z.Configuration", kTenSettings);
  auto window = OpenMainWindow();
  ModalDialogDriver yes({PressButton(QMessageBox::Yes)});
  DragWithMouse(IconNamed(window->configurationPanel, "Lab"), QPoint(10, 10), window->trashCan, QPoint(10, 10));
  ASSERT_EQ(yes.Met().size(), 1u);
  EXPECT_EQ(yes.Met()[0].text, u"Are you sure you want to delete Configuration Lab"_s);
  // Only the entry file is removed; the "history" folder and its contents stay.
  EXPECT_EQ(FolderListing(), (std::vector<std::string>{"VarnelConfig.Ini", "history"}));
  EXPECT_EQ(ReadFile("history/Lab/20261201T101010.000000Z.Configuration"), kTenSettings);
}

// ---- rearranging ------------------------------------------------------------

struct RearrangeCase {
  const char* what;
  bool grabbedBefore;  // c03 moved by the mouse first: changed, and last in the stacking order
};

void PrintTo(const RearrangeCase& c, std::ostream* os) { *os << c.what; }

class RearrangeTooSmall : public MainWindowTest, public ::testing::WithParamInterface<RearrangeCase> {};

TEST_P(RearrangeTooSmall, IconsWithoutASpotStayOutOfSight) {
  const RearrangeCase& c = GetParam();
  // Sixteen configurations, c00 to c15, are written, all stored at (300, 7).
  for (int i = 0; i < 16; ++i) {
    const std::string name = (i < 10 ? "c0" : "c") + std::to_string(i);
    WriteFile(name + ".Configuration", kTenSettings);
    WriteFile(name + ".Configuration.Ini", "[Location]\r\nX=300\r\nY=7\r\n");
  }
  // The icon expected to get no spot is the last one in stacking order. That is c15 by default, or
  // c03 once a mouse move has put it last.
  const std::string leftOut = c.grabbedBefore ? "c03" : "c15";
  {
    auto window = OpenMainWindow();
    // The test depends on this panel size. It fits fewer spots than there are icons, so one icon
    // is left over.
    ASSERT_EQ(window->configurationPanel->size(), QSize(386, 389));
    EntryIcon* last = IconNamed(window->configurationPanel, leftOut);
    if (c.grabbedBefore) {
      // A move of just one pixel is enough to mark the icon changed and put it last in stacking
      // order.
      QTest::mousePress(last, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
      QTest::mouseMove(last, QPoint(6, 5));
      QTest::mouseRelease(last, Qt::LeftButton, Qt::NoModifier, QPoint(6, 5));
    }
    window->rearrangeConfigurationsAction->trigger();
    // The first spot is (5, 5), the same spot FindFreePlace gave a new entry.
    EXPECT_EQ(IconNamed(window->configurationPanel, "c00")->pos(), QPoint(5, 5));
    // An icon with no free spot is put at (10000, 10000), far outside the panel.
    EXPECT_EQ(last->pos(), QPoint(10000, 10000)) << c.what;
    // The caption keeps its 42-pixel offset: 10000 + 42 = 10042.
    EXPECT_EQ(last->CaptionGeometry().topLeft(), QPoint(10000, 10042)) << "its caption goes with it";
    EXPECT_EQ(last->Changed(), c.grabbedBefore) << "rearranging alone does not mark it";
  }
  // Only an icon that something else marked writes the far-away place.
  EXPECT_EQ(ProfileFile(leftOut + ".Configuration.Ini").ReadInteger("Location", "X", -1),
            c.grabbedBefore ? 10000 : 300);
  // Icons that got a spot are written on closing: c00 reads X=5, and c01 reads Y=80, one spot
  // lower.
  EXPECT_EQ(ProfileFile("c00.Configuration.Ini").ReadInteger("Location", "X", -1), 5);
  EXPECT_EQ(ProfileFile("c01.Configuration.Ini").ReadInteger("Location", "Y", -1), 80);
}

INSTANTIATE_TEST_SUITE_P(Marks, RearrangeTooSmall,
                         ::testing::Values(RearrangeCase{"not changed before", false},
                                           RearrangeCase{"changed before", true}));

TEST_F(MainWindowTest, RearrangeAllBringsBackAnIconMovedOutOfSight) {
  WriteFile("C.Configuration", kTenSettings);
  WriteFile("D.Device", "[Device]\r\nIP=127.0.8.1\r\n");
  // The device starts at (-500, 900), outside its panel.
  WriteFile("D.Device.Ini", "[Location]\r\nX=-500\r\nY=900\r\n");
  auto window = OpenMainWindow();
  // Rearrange All places both panels, and each panel's first spot is (5, 5). The moved device is
  // marked changed, so its new place is written.
  window->rearrangeAllAction->trigger();
  EXPECT_EQ(IconNamed(window->configurationPanel, "C")->pos(), QPoint(5, 5));
  EXPECT_EQ(IconNamed(window->devicePanel, "D")->pos(), QPoint(5, 5));
  EXPECT_TRUE(IconNamed(window->devicePanel, "D")->Changed());
}

// A caption only moves its icon: a click there takes no focus, starts no
// drag and opens no menu; the same clicks on the picture do.
TEST_F(MainWindowTest, ACaptionTakesNoFocusStartsNoDragAndOpensNoMenu) {
  // Dragging mode is stored, so a press on the picture starts a drag, and the override cursor
  // shows whether one has begun.
  WriteFile("VarnelConfig.Ini", "[DEFAULT]\r\nMOVE_MODE=0\r\n");
  WriteFile("Office.Configuration", kTenSettings);
  auto window = OpenMainWindow();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  // Focus is put on the mode button, so the focus check shows whether the click moved it to the
  // icon.
  window->modeButton->setFocus();
  EntryIcon* office = IconNamed(window->configurationPanel, "Office");
  ASSERT_NE(office, nullptr);
  struct Place {
    const char* what;
    QPoint point;  // in the icon
    bool onPicture;
  };
  for (const Place& place : {Place{"caption", office->CaptionRect().topLeft() + QPoint(2, 2), false},
                             Place{"picture", QPoint(10, 10), true}}) {
    const QPoint inWindow = office->mapTo(window.get(), place.point);
    // The press goes through the window handle, so Qt delivers it to whichever widget lies under
    // the point, as it would for a real click.
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, inWindow);
    EXPECT_EQ(QApplication::overrideCursor() != nullptr, place.onPicture) << place.what << ": a drag started";
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, inWindow);
    EXPECT_EQ(QApplication::focusWidget() == office, place.onPicture) << place.what << ": the focus";
    // Escape closes a popup if one opens. The count of modals met then tells whether a menu
    // appeared.
    ModalDialogDriver script({PressKey(Qt::Key_Escape)});
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, Qt::NoModifier, inWindow);
    // The wait gives a popup time to open before the count is read.
    QTest::qWait(20);
    EXPECT_EQ(script.Met().size(), place.onPicture ? 1u : 0u) << place.what << ": the menu";
  }
}

// ---- drop rules between icons -------------------------------------------------

struct DragOverCase {
  const char* what;
  const char* source;  // "C1", "C2", "D1", "D2"
  const char* target;  // an icon, "trash", "panel" or "caption:<icon>"
  bool accepted;
};

void PrintTo(const DragOverCase& c, std::ostream* os) { *os << c.what; }

class DragOverRules : public MainWindowTest, public ::testing::WithParamInterface<DragOverCase> {};

TEST_P(DragOverRules, AcceptOrRefuseWhileDragging) {
  const DragOverCase& c = GetParam();
  // Dragging mode is stored, so a press on an icon starts a drag.
  WriteFile("VarnelConfig.Ini", "[DEFAULT]\r\nMOVE_MODE=0\r\n");
  int row = 0;
  // row alternates the icons' Y between 10 and 90. C1 and D1 get 10, and C2 and D2 get 90, so the
  // two icons on each panel do not overlap.
  for (const char* name : {"C1.Configuration", "C2.Configuration", "D1.Device", "D2.Device"}) {
    WriteFile(name,
              std::string(name).find("Device") != std::string::npos ? "[Device]\r\nIP=127.0.8.1:9\r\n" : kTenSettings);
    WriteFile(std::string(name) + ".Ini", "[Location]\r\nX=10\r\nY=" + std::to_string(10 + 80 * (row++ % 2)) + "\r\n");
  }
  auto window = OpenMainWindow();
  // A widget and a point of it.
  auto find = [&](const std::string& n) -> std::pair<QWidget*, QPoint> {
    if (n == "trash") return {window->trashCan, QPoint(3, 3)};
    if (n == "panel") return {window->configurationPanel, QPoint(300, 300)};
    const bool caption = n.rfind("caption:", 0) == 0;
    const std::string name = caption ? n.substr(8) : n;
    EntryIcon* icon = IconNamed(name[0] == 'C' ? window->configurationPanel : window->devicePanel, name);
    return {icon, (caption ? icon->CaptionRect().topLeft() : QPoint()) + QPoint(3, 3)};
  };
  QWidget* source = find(c.source).first;
  const auto [target, point] = find(c.target);
  ModalDialogDriver script;
  // The press is at (10, 10), on the source's picture.
  QTest::mousePress(source, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  // The target point is mapped through the window into the source's coordinates, because mouseMove
  // takes coordinates relative to the widget that was pressed.
  const QPoint there = source->mapFrom(window.get(), target->mapTo(window.get(), point));
  QTest::mouseMove(source, there);
  EXPECT_EQ(window->DragAccepted(), c.accepted) << c.what;
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  // The cursor shape follows the answer: the drag-move cursor over an accepted target, the
  // forbidden cursor over a refused one.
  EXPECT_EQ(QApplication::overrideCursor()->shape(), c.accepted ? Qt::DragMoveCursor : Qt::ForbiddenCursor) << c.what;
  // Before releasing, an accepted drag is moved back onto its own icon, where it is refused. The
  // release then triggers no copy and no question.
  if (c.accepted) QTest::mouseMove(source, QPoint(10, 10));  // back onto itself: refused
  QTest::mouseRelease(source, Qt::LeftButton, Qt::NoModifier, c.accepted ? QPoint(10, 10) : there);
  EXPECT_TRUE(script.Met().empty()) << c.what << ": a refused drop does nothing";
  // No refused drop leaves a message in the status bar.
  EXPECT_EQ(window->StatusText(), u""_s) << c.what;
}

// The accepted pairs are a device with a configuration in either direction, and any icon on the
// trash can. The refused ones are the same kind on the same kind, an icon on itself, a caption,
// and the panel in Dragging mode.
INSTANTIATE_TEST_SUITE_P(Pairs, DragOverRules,
                         ::testing::Values(DragOverCase{"configuration on configuration", "C1", "C2", false},
                                           DragOverCase{"device on device", "D1", "D2", false},
                                           DragOverCase{"icon on itself", "C1", "C1", false},
                                           DragOverCase{"on a caption", "D1", "caption:C1", false},
                                           DragOverCase{"on the panel in Dragging mode", "D1", "panel", false},
                                           DragOverCase{"device on configuration", "D1", "C2", true},
                                           DragOverCase{"configuration on device", "C2", "D1", true},
                                           DragOverCase{"configuration on the trash", "C1", "trash", true},
                                           DragOverCase{"device on the trash", "D2", "trash", true}));

// ---- menus and dialogs from the window ----------------------------------------

TEST_F(MainWindowTest, HelpMenuShowsContentsAndAbout) {
  auto window = OpenMainWindow();
  // The menu bar must hold exactly two menus, "&Windows" first and "&Help" second.
  const QList<QAction*> menus = window->menuBar()->actions();
  ASSERT_EQ(menus.size(), 2);
  EXPECT_EQ(menus[0]->text(), u"&Windows"_s);
  EXPECT_EQ(menus[1]->text(), u"&Help"_s);
  QStringList windows;
  for (QAction* a : menus[0]->menu()->actions()) windows << a->text();
  EXPECT_EQ(windows, (QStringList{u"Rearrange &Configurations"_s, u"Rearrange &Device's"_s, u"Rearrange &All"_s}));
  QStringList help;
  // A separator has no text, so it is recorded as "-" to check its place between the two entries.
  for (QAction* a : menus[1]->menu()->actions()) help << (a->isSeparator() ? u"-"_s : a->text());
  EXPECT_EQ(help, (QStringList{u"&Contents"_s, u"-"_s, u"&About"_s}));

  // Each Return closes one box: the Contents box first, then the About box, in the order the
  // actions are triggered.
  ModalDialogDriver script({PressKey(Qt::Key_Return), PressKey(Qt::Key_Return)});
  window->contentsAction->trigger();
  window->aboutAction->trigger();
  ASSERT_EQ(script.Met().size(), 2u);
  EXPECT_EQ(script.Met()[0].title, u"Contents"_s);
  EXPECT_EQ(script.Met()[1].title, u"About"_s);
}

}  // namespace
