// Starting on configuration files that cannot be loaded.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <filesystem>
#include <unistd.h>

#include "ProfileFile.h"
#include "ManagerTestSupport.h"
#include "Test1.h"
#include "XiControls.h"

namespace {

TVarnelGraphic* IconNamed(QWidget* panel, const std::string& name) {
  for (TVarnelGraphic* icon : TForm1::Icons(panel))
    if (icon->EntryName() == name) return icon;
  return nullptr;
}

TEST(Startup, BadConfigurationsAreNamedEverythingElseLoadsAndTheBadFilesAreNeverOverwritten) {
  WorkFolder folder;
  const std::string bad = "A=1\r\nthis line has no equals sign\r\nB=2\r\n";
  const std::string badPosition = "[Location]\r\nX=100\r\nY=100\r\n";
  WriteFile("a.Configuration", "A=1\r\n");
  WriteFile("b.Configuration", bad);
  WriteFile("b.Configuration.Ini", badPosition);
  WriteFile("c.Configuration", "C=1\r\n");
  WriteFile("d.Device", "[Device]\r\nIP=127.0.8.1:9\r\n");
  WriteFile("e.Configuration", "E=%Z1\r\n");
  {
    std::unique_ptr<TForm1> form;
    {
      ModalScript script({PressButton(QMessageBox::Ok)});
      form = OpenMainWindow();
      ASSERT_EQ(script.Met().size(), 1u) << "one box for all the bad files";
      EXPECT_EQ(script.Met()[0].title, "VarnelManager");
      EXPECT_EQ(script.Met()[0].text,
                "Configuration \"b\" could not be loaded from b.Configuration: Missing \"=\"\n"
                "Configuration \"e\" could not be loaded from e.Configuration: Invalid hex digit\n"
                "\nThese files are left as they are and their entries take part in no copy. Mend or remove the "
                "files, then start VarnelManager again.");
    }
    for (const char* good : {"a", "c"}) {
      ASSERT_NE(IconNamed(form->ConfigurationPanel, good), nullptr) << good;
      EXPECT_FALSE(IconNamed(form->ConfigurationPanel, good)->LoadFailed()) << good;
    }
    ASSERT_NE(IconNamed(form->DevicePanel, "d"), nullptr) << "devices load after a bad configuration";
    EXPECT_EQ(IconNamed(form->DevicePanel, "d")->Address(), "127.0.8.1:9");
    ASSERT_NE(IconNamed(form->ConfigurationPanel, "e"), nullptr);
    EXPECT_TRUE(IconNamed(form->ConfigurationPanel, "e")->LoadFailed());
    EXPECT_TRUE(form->isVisible());
    TVarnelGraphic* b = IconNamed(form->ConfigurationPanel, "b");
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->LoadFailed());
    EXPECT_TRUE(form->ConfigurationExists("B")) << "its name stays taken";

    // Moved, and a device offered to it: neither may reach its files.
    QTest::mousePress(b, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseMove(b, QPoint(40, 40));
    QTest::mouseRelease(b, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    ModalScript naming({TypeAndAccept("dev")});
    DragWithMouse(form->NewEntry, QPoint(30, 20), form->DevicePanel, QPoint(20, 200));
    TVarnelGraphic* dev = IconNamed(form->DevicePanel, "dev");
    ASSERT_NE(dev, nullptr);
    QTest::mouseClick(form->MoveButton, Qt::LeftButton);
    QTest::mousePress(dev, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseMove(dev, dev->mapFrom(form.get(), b->mapTo(form.get(), QPoint(5, 5))));
    EXPECT_FALSE(form->DragAccepted()) << "an entry that failed to load takes no copy";
    QTest::mouseRelease(dev, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    form->RearrangeAll1->trigger();
  }
  EXPECT_EQ(ReadFile("b.Configuration"), bad);
  EXPECT_EQ(ReadFile("b.Configuration.Ini"), badPosition);
  EXPECT_EQ(ProfileFile("dev.Device.Ini").ReadInteger("Location", "X", -1), 5) << "the others still save";
}

TEST(Startup, ErrorFromAnEventHandlerReachesTheErrorBox) {
  WorkFolder folder;
  // A folder where the settings file should be: the mode cannot be stored.
  std::filesystem::create_directory("VarnelConfig.Ini");
  auto form = OpenMainWindow();
  ModalScript script({PressButton(QMessageBox::Ok)});
  QTest::mouseClick(form->MoveButton, Qt::LeftButton);
  ASSERT_EQ(script.Met().size(), 1u);
  EXPECT_EQ(script.Met()[0].title, "VarnelManager");
  EXPECT_EQ(script.Met()[0].text, "Unable to write to VarnelConfig.Ini");
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(FolderListing(), std::vector<std::string>{"VarnelConfig.Ini"}) << "no temporary file is left";
}

}  // namespace
