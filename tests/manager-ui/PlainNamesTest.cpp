// Entry names are text: a name that looks like markup shows as typed in the
// captions, the status bar and every message box.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QStatusBar>
#include <QTest>

#include "GradientButton.h"
#include "GradientPanel.h"
#include "IconNamed.h"
#include "MainWindow.h"
#include "ManagerTestSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Checks that the box met by the driver did not show its text as markup, and prints the label and
// the text on failure.
void ExpectPlain(const MetModal& met, const char* what) {
  EXPECT_FALSE(met.markup) << what << ": " << met.text.toStdString();
}

TEST(PlainNames, MarkupInANameIsShownAsTyped) {
  WorkFolder folder;
  // The names look like markup tags. The <i>Bad file has a line without "=", so it fails to load
  // and causes the one start-up box; the other two files load.
  WriteFile("<b>Lab.Configuration", "A=1\r\n");
  WriteFile("<i>Bad.Configuration", "no equals sign\r\n");
  WriteFile("<u>Desk.Device", "[Device]\r\nIP=127.0.8.1:9\r\n");
  std::unique_ptr<MainWindow> window;
  {
    // The driver must exist before the window is built, because the error box appears during
    // construction. Its single answer is OK.
    ModalDialogDriver start({PressButton(QMessageBox::Ok)});
    window = OpenMainWindow();
    ASSERT_EQ(start.Met().size(), 1u);
    // The box names the bad configuration with its brackets intact, as the file name spells it.
    EXPECT_TRUE(start.Met()[0].text.startsWith(u"Configuration \"<i>Bad\" could not be loaded"_s));
    ExpectPlain(start.Met()[0], "start-up error");
  }

  // Both the loaded entry and the entry that failed to load get an icon whose caption must equal
  // the literal name.
  for (const char* name : {"<b>Lab", "<i>Bad"}) {
    EntryIcon* icon = IconNamed(window->configurationPanel, name);
    ASSERT_NE(icon, nullptr) << name;
    QLabel* caption = icon->Caption();
    EXPECT_EQ(caption->text(), QString::fromUtf8(name));
    EXPECT_FALSE(ShownAsMarkup(caption->textFormat(), caption->text())) << name;
    // The width is compared with the advance of the full literal name, brackets included, so a
    // caption sized for rendered markup would fail.
    EXPECT_GE(caption->width(), QFontMetrics(caption->font()).horizontalAdvance(QString::fromUtf8(name)))
        << name << ": the caption is as wide as the name with its brackets";
  }
  EntryIcon* device = IconNamed(window->devicePanel, "<u>Desk");
  ASSERT_NE(device, nullptr);
  EXPECT_FALSE(ShownAsMarkup(device->Caption()->textFormat(), device->Caption()->text()));

  // The status text quotes both names. It must come back unchanged and be shown as plain text.
  window->SetStatusText("Copying Varnel \"<u>Desk\" to configuration \"<b>Lab\"");
  auto* status = window->statusBar()->findChild<QLabel*>();
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->text(), u"Copying Varnel \"<u>Desk\" to configuration \"<b>Lab\""_s);
  EXPECT_FALSE(ShownAsMarkup(status->textFormat(), status->text()));

  {
    // Dropping the new-entry icon asks for a name and then shows a refusal. "<B>LAB" differs from
    // the existing name only in case, and the refusal quotes the stored name "<b>Lab", so the
    // names were compared ignoring case.
    ModalDialogDriver refused({TypeAndAccept(u"<B>LAB"_s), PressButton(QMessageBox::Ok)});
    DragWithMouse(window->newEntryIcon, QPoint(30, 20), window->configurationPanel, QPoint(250, 250));
    ASSERT_EQ(refused.Met().size(), 2u);
    EXPECT_EQ(refused.Met()[1].text, u"There is already a configuration named \"<b>Lab\"."_s);
    ExpectPlain(refused.Met()[1], "name refused");
  }
  {
    // The mode button is clicked before the icon is dragged onto the trash can. Answering No to
    // the question declines the deletion.
    QTest::mouseClick(window->modeButton, Qt::LeftButton);
    ModalDialogDriver no({PressButton(QMessageBox::No)});
    DragWithMouse(IconNamed(window->configurationPanel, "<b>Lab"), QPoint(10, 10), window->trashCan, QPoint(10, 10));
    ASSERT_EQ(no.Met().size(), 1u);
    EXPECT_EQ(no.Met()[0].text, u"Are you sure you want to delete Configuration <b>Lab"_s);
    ExpectPlain(no.Met()[0], "delete question");
  }
  {
    ModalDialogDriver ok({PressButton(QMessageBox::Ok)});
    // The error box is raised directly with a device name, and the driver's OK closes it.
    window->ShowError("Unable to get configuration from Varnel \"<u>Desk\"");
    ASSERT_EQ(ok.Met().size(), 1u);
    ExpectPlain(ok.Met()[0], "transfer error");
  }
}

}  // namespace
