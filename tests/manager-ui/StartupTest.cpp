// Starting on configuration files that cannot be loaded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QLabel>
#include <QTest>
#include <filesystem>

#include "GradientButton.h"
#include "GradientPanel.h"
#include "IconNamed.h"
#include "MainWindow.h"
#include "ManagerTestSupport.h"
#include "ProfileFile.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Two configurations fail to load, b with a line without "=" and e with a bad escape. The test
// checks that one box names both files, that the other entries load, and that neither b's settings
// file nor its position file is written back after the window closes.
TEST(Startup, BadConfigurationsAreNamedEverythingElseLoadsAndTheBadFilesAreNeverOverwritten) {
  WorkFolder folder;
  const std::string bad = "A=1\r\nthis line has no equals sign\r\nB=2\r\n";
  const std::string badPosition = "[Location]\r\nX=100\r\nY=100\r\n";
  WriteFile("a.Configuration", "A=1\r\n");
  WriteFile("b.Configuration", bad);
  // b.Configuration.Ini stores b's position. Its bytes are compared at the end to prove the move
  // below was never saved for b.
  WriteFile("b.Configuration.Ini", badPosition);
  WriteFile("c.Configuration", "C=1\r\n");
  WriteFile("d.Device", "[Device]\r\nIP=127.0.8.1:9\r\n");
  WriteFile("e.Configuration", "E=%Z1\r\n");
  {
    std::unique_ptr<MainWindow> window;
    {
      ModalDialogDriver script({PressButton(QMessageBox::Ok)});
      window = OpenMainWindow();
      // A single box lists every bad file, in file-name order, followed by one closing paragraph.
      ASSERT_EQ(script.Met().size(), 1u) << "one box for all the bad files";
      EXPECT_EQ(script.Met()[0].title, u"VarnelManager"_s);
      // Each failure line gives the entry name, the file and the loader's message, the same
      // messages the model tests expect for these faults.
      EXPECT_EQ(script.Met()[0].text,
                u"Configuration \"b\" could not be loaded from b.Configuration: Missing \"=\"\n"
                "Configuration \"e\" could not be loaded from e.Configuration: Invalid hex digit\n"
                "\nThese files are left as they are and their entries take part in no copy. Mend or remove the "
                "files, then start VarnelManager again."_s);
    }
    for (const char* good : {"a", "c"}) {
      ASSERT_NE(IconNamed(window->configurationPanel, good), nullptr) << good;
      EXPECT_FALSE(IconNamed(window->configurationPanel, good)->LoadFailed()) << good;
    }
    ASSERT_NE(IconNamed(window->devicePanel, "d"), nullptr) << "devices load after a bad configuration";
    // The device file is read after a bad configuration, and its address and accessible texts come
    // from it.
    EXPECT_EQ(IconNamed(window->devicePanel, "d")->Address(), "127.0.8.1:9");
    EXPECT_EQ(AccessibleText(IconNamed(window->devicePanel, "d"), QAccessible::Name), u"Device d"_s);
    EXPECT_EQ(AccessibleText(IconNamed(window->devicePanel, "d"), QAccessible::Description), u"Address 127.0.8.1:9"_s);
    EXPECT_EQ(AccessibleText(IconNamed(window->configurationPanel, "a"), QAccessible::Name), u"Configuration a"_s);
    ASSERT_NE(IconNamed(window->configurationPanel, "e"), nullptr);
    EXPECT_TRUE(IconNamed(window->configurationPanel, "e")->LoadFailed());
    EXPECT_TRUE(window->isVisible());
    EntryIcon* b = IconNamed(window->configurationPanel, "b");
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->LoadFailed());
    // The query uses upper-case "B", so name lookups ignore case, and a configuration that failed
    // to load still holds its name.
    EXPECT_TRUE(window->ConfigurationExists("B")) << "its name stays taken";

    // Moved, and a device offered to it: neither may reach its files.
    QTest::mousePress(b, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // b is moved 35 px right and down with a raw press-move-release, and no position may be
    // written for it.
    QTest::mouseMove(b, QPoint(40, 40));
    QTest::mouseRelease(b, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    // The naming driver stays alive until the end of the block and types "dev" when the new device
    // is named.
    ModalDialogDriver naming({TypeAndAccept(u"dev"_s)});
    DragWithMouse(window->newEntryIcon, QPoint(30, 20), window->devicePanel, QPoint(20, 200));
    EntryIcon* dev = IconNamed(window->devicePanel, "dev");
    ASSERT_NE(dev, nullptr);
    // The mode is switched before the device is dragged so the drag offers a copy to b.
    QTest::mouseClick(window->modeButton, Qt::LeftButton);
    QTest::mousePress(dev, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // b's point (5, 5) is mapped through the window into dev's coordinates so that the drag hovers
    // over b before the acceptance is checked.
    QTest::mouseMove(dev, dev->mapFrom(window.get(), b->mapTo(window.get(), QPoint(5, 5))));
    EXPECT_FALSE(window->DragAccepted()) << "an entry that failed to load takes no copy";
    QTest::mouseRelease(dev, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // Rearranging moves every icon. That would give the others new positions to save, which b
    // still must not receive.
    window->rearrangeAllAction->trigger();
  }
  // The window was destroyed at the end of the block above, so these reads see what any closing
  // save left behind.
  EXPECT_EQ(ReadFile("b.Configuration"), bad);
  EXPECT_EQ(ReadFile("b.Configuration.Ini"), badPosition);
  // dev.Device.Ini holds X = 5 after the window closes, so positions of the loaded entries were
  // still saved while b's files stayed untouched.
  EXPECT_EQ(ProfileFile("dev.Device.Ini").ReadInteger("Location", "X", -1), 5) << "the others still save";
}

TEST(Startup, ErrorFromAnEventHandlerReachesTheErrorBox) {
  WorkFolder folder;
  // A folder where the settings file should be: the mode cannot be stored.
  std::filesystem::create_directory("VarnelConfig.Ini");
  auto window = OpenMainWindow();
  // The driver is made after the window opens, so it answers only the box raised by the click.
  ModalDialogDriver script({PressButton(QMessageBox::Ok)});
  QTest::mouseClick(window->modeButton, Qt::LeftButton);
  ASSERT_EQ(script.Met().size(), 1u);
  EXPECT_EQ(script.Met()[0].title, u"VarnelManager"_s);
  EXPECT_EQ(script.Met()[0].text, u"Unable to write to VarnelConfig.Ini"_s);
  EXPECT_TRUE(window->isVisible());
  // The folder holds only the directory, so the failed write left no temporary file behind.
  EXPECT_EQ(FolderListing(), std::vector<std::string>{"VarnelConfig.Ini"}) << "no temporary file is left";
}

}  // namespace
