// The upgrader's windows on the offscreen platform: texts, focus, default and
// cancel buttons, what OK hands on, and the Qt window interface's marshalling,
// coalescing and Cancel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "AddressDialog.h"
#include "Clock.h"
#include "CommandLine.h"
#include "ConfirmDialog.h"
#include "DialogControls.h"
#include "DownloadWaitDialog.h"
#include "ModalDialogDriver.h"
#include "PasswordDialog.h"
#include "Platform.h"
#include "ProgressBar.h"
#include "ProgressWindow.h"
#include "QtUpgradeUi.h"
#include "SuccessDialog.h"
#include "UpgraderFont.h"
#include "UploadProgressDialog.h"
#include "UserEntries.h"
#include "WaitDialog.h"
#include "WarningDialog.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The windows under test are modal themselves: each driver waits for its own
// windows and leaves the others open.
constexpr auto kLeaveOthersOpen = ModalDialogDriver::OtherWindows::kLeaveOpen;

// The fixed texts as the windows show them (line breaks as "\n").
const QString kWarningText =
    u"WARNING: Forcing a firmware upgrade on your KIV\n"
    "without prior approval from your service provider or\n"
    "network administrator may cause interruption to your\n"
    "service.  If your KIV is managed by a service\n"
    "provider who retains administrative control of the\n"
    "device, please contact the service provider for\n"
    "authorization before proceeding.  In such cases, the\n"
    "most current, approved for service firmware is\n"
    "automatically provided by your service provider without\n"
    "any onus on the end user to upgrade manually."_s;
// Shown when the prompt's phone flag is false; AddressDialogVariants compares it with control
// 1008.
const QString kAdapterHelpText =
    u"To proceed, please provide the IP address\n"
    "of your KIV. To find out the IP address\n"
    "of your KIV, using a telephone handset,\n"
    "enter * * * *, option 110#, and write down\n"
    "the value. For example, 10.1.0.123\n"
    "\n"
    "Please enter IP address of your KIV:"_s;
// The phone variant's help text, differing from the adapter one in its instructions and example
// address.
const QString kPhoneHelpText =
    u"To proceed, please provide the IP address\n"
    "of your KIV. To find out the IP address of\n"
    "your KIV, press the I button on the phone,\n"
    "select \"Network\" option, and check the\n"
    "value of \"Current IP\". For example, 10.1.0.13\n"
    "\n"
    "Please enter IP address of your KIV:"_s;
const QString kPasswordHelpText =
    u"This KIV requires a password in order to be\n"
    "upgraded. If you do not have administrator's\n"
    "privileges for this unit, please contact your\n"
    "Service Provider or network administrator,\n"
    "before proceeding.\n"
    "\n"
    "You must provide the KIV administrator's\n"
    "password to upgrade. If you are the administrator\n"
    "and forgot the password, you may perform a\n"
    "factory reset by entering * * * *, option 51629#,\n"
    "and value 1 from a telephone connected to the\n"
    "unit to be upgraded.\n"
    "\n"
    "* * * * * * * * * * *  Warning  * * * * * * * * * * *\n"
    "All settings will revert to default values\n"
    "after factory reset!  You may not be able to\n"
    "reestablish service after completing this upgrade\n"
    "without first reentering service configuration\n"
    "information."_s;
const QString kConfirmText =
    u"The following information was extracted\n"
    "from your KIV. Please click \"Upgrade\"\n"
    "if you would like to proceed. If you would\n"
    "like to quit click \"Cancel\"."_s;
const QString kDownloadWaitText =
    u"Firmware upload will begin when the KIV is idle, where the KIV will request to download "
    "the firmware from this PC using TFTP at the first available UDP port starting at port "
    "number 69.\n"
    "\n"
    "If firmware download does not start, please check that you have done the following: "
    "a) Hangup properly all the phones attached to the KIV, b) Disable any firewall software "
    "(such as Internet Connection Firewall) on this PC, and c) Make sure that this PC and the "
    "KIV are on the same LAN subnet; it will not work for example if this PC is behind a router "
    "while the KIV is in front of it."_s;
// Besides its text, the notice label must be centred horizontally.
const QString kUploadNotice = u"Please do not unplug the power of your KIV until the Status Light stops blinking"_s;

AddressPrompt Prompt(bool phone = false) {
  AddressPrompt prompt;
  prompt.productName = "QB5";
  prompt.phone = phone;
  prompt.targetVersion = "5.2.1";
  prompt.localAddresses = {"10.0.1.5", "192.168.1.20"};
  return prompt;
}

// What the address window hands on; it accepts whatever parses as an address.
struct HandedEntries {
  // Every entry handed on is recorded in order, refused ones included, as the typed address and
  // the chosen list index.
  std::vector<std::pair<std::string, int>> entries;
  std::function<bool(const AddressEntry&)> Accept() {
    return [this](const AddressEntry& e) {
      entries.emplace_back(e.deviceAddress, e.localAddressIndex);
      return ParseDottedAddress(e.deviceAddress) != 0;
    };
  }
};

// Fills a fixed device identity with strcpy, so each string must fit its DeviceIdentity array.
// Only the two-stage form sets the transition version 3.1.7 that the note in
// ConfirmDialogShowsTheIdentityInBothForms names.
UpgradeConfirmation Confirmation(bool twoStages) {
  UpgradeConfirmation confirmation;
  DeviceIdentity& id = confirmation.device;
  std::strcpy(id.serialNumber, "SN-0042");
  std::strcpy(id.macAddress, "00:0E:08:12:34:56");
  std::strcpy(id.softwareVersion, "2.0.13");
  std::strcpy(id.hardwareVersion, "1.0.3");
  std::strcpy(id.productName, "QB4");
  confirmation.targetVersion = "5.2.1";
  confirmation.twoStages = twoStages;
  if (twoStages) confirmation.transitionVersion = "3.1.7";
  return confirmation;
}

// A plain text edit is looked for before a line edit. When neither exists, the marker string names
// the id, so a failing comparison shows which control was missing instead of dereferencing null.
QString Text(QWidget* dialog, int id) {
  if (auto* box = Control<QPlainTextEdit>(dialog, id)) return box->toPlainText();
  if (auto* line = Control<QLineEdit>(dialog, id)) return line->text();
  return QStringLiteral("<no control %1>").arg(id);
}

// Empty when no widget of the dialog has focus, so a focus check then fails with an empty name.
QString FocusName(QWidget* dialog) { return dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString(); }

TEST(UpgraderWindows, AddressDialogRefusesAnInvalidAddressAndStaysOpen) {
  HandedEntries handed;
  kivui::AddressDialog dialog(Prompt(), handed.Accept());
  QString focusAtOpening, refusalTitle, refusalText;
  bool stillOpenAfterRefusal = false;
  // The three steps run in order: the address window, then the refusal box, then the same window
  // again once the box is gone.
  ModalDialogDriver driver({}, kLeaveOthersOpen);
  driver.ThenTitled(u"QB5 Firmware Upgrade"_s, [&](QWidget* w) {
    focusAtOpening = FocusName(w);
    // "1.2.3" is typed into the empty entry; Return asks the callback, which records it and
    // refuses it.
    QTest::keyClicks(Control<QLineEdit>(w, 1000), u"1.2.3"_s);
    PressKey(w, Qt::Key_Return);
  });
  // The box is recognised by its type, not its title; the title and text are checked only after
  // exec returns.
  driver.Then([](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
              [&](QWidget* w) {
                refusalTitle = w->windowTitle();
                refusalText = qobject_cast<QMessageBox*>(w)->text();
                PressKey(w, Qt::Key_Return);
              });
  driver.ThenTitled(u"QB5 Firmware Upgrade"_s, [&](QWidget* w) {
    stillOpenAfterRefusal = w->isVisible();
    auto* entry = Control<QLineEdit>(w, 1000);
    entry->clear();
    QTest::keyClicks(entry, u"10*1*0*13"_s);
    // Choosing index 1 before OK makes the second handed entry carry 1, while the refused first
    // entry still carries the default 0.
    Control<QComboBox>(w, 1017)->setCurrentIndex(1);
    Click(w, 1);
  });
  ASSERT_EQ(dialog.exec(), 1);
  // Zero steps left proves the window was seen again after the box, not only closed.
  EXPECT_EQ(driver.StepsLeft(), 0u);
  EXPECT_EQ(focusAtOpening, u"id1000"_s);
  EXPECT_EQ(refusalTitle, u"Error"_s);
  EXPECT_EQ(refusalText, u"Invalid IP Address"_s);
  EXPECT_TRUE(stillOpenAfterRefusal);
  // Both attempts reach the callback, so a refusal does not skip handing on; it only keeps the
  // window open.
  EXPECT_EQ(handed.entries, (std::vector<std::pair<std::string, int>>{{"1.2.3", 0}, {"10*1*0*13", 1}}));
}

TEST(UpgraderWindows, AddressDialogCancelHandsNothingOn) {
  HandedEntries handed;
  kivui::AddressDialog dialog(Prompt(), handed.Accept());
  ModalDialogDriver driver({}, kLeaveOthersOpen);
  driver.ThenTitled(u"QB5 Firmware Upgrade"_s, [](QWidget* w) {
    QTest::keyClicks(Control<QLineEdit>(w, 1000), u"10.1.0.13"_s);
    Control<QComboBox>(w, 1017)->setCurrentIndex(1);
    PressKey(w, Qt::Key_Escape);
  });
  // Escape closes with 0 before the callback runs, so the typed address and list choice are never
  // handed on.
  EXPECT_EQ(dialog.exec(), 0);
  EXPECT_TRUE(handed.entries.empty());
}

// The two variants differ in help text, picture and size; the PC address list
// shows the addresses it is given, the first one chosen.
TEST(UpgraderWindows, AddressDialogVariants) {
  struct Case {
    bool phone;
    QString help;
    int width, height;
  } cases[] = {{false, kAdapterHelpText, 248, 294}, {true, kPhoneHelpText, 246, 289}};
  // Indexed by the phone flag, so pictures[0] is the adapter picture and pictures[1] the phone
  // one.
  QImage pictures[2];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phone ? "phone" : "adapter");
    HandedEntries handed;
    kivui::AddressDialog dialog(Prompt(c.phone), handed.Accept());
    EXPECT_EQ(dialog.windowTitle(), u"QB5 Firmware Upgrade"_s);
    EXPECT_EQ(Text(&dialog, 1008), c.help);
    EXPECT_EQ(Text(&dialog, 1007), u"This program will upgrade your KIV\nfirmware to:"_s);
    EXPECT_EQ(Text(&dialog, 1015), u"Version 5.2.1"_s);
    EXPECT_EQ(dialog.size(), QSize(c.width, c.height));
    auto* list = Control<QComboBox>(&dialog, 1017);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(0), u"10.0.1.5"_s);
    EXPECT_EQ(list->itemText(1), u"192.168.1.20"_s);
    EXPECT_EQ(list->currentIndex(), 0);
    auto* picture = dialog.findChild<QLabel*>(u"picture"_s);
    ASSERT_NE(picture, nullptr);
    pictures[c.phone] = picture->pixmap().toImage();
    EXPECT_FALSE(pictures[c.phone].isNull());
  }
  // Both pictures must be present and differ, so each variant shows its own picture.
  EXPECT_NE(pictures[0], pictures[1]);
}

TEST(UpgraderWindows, AddressDialogWithoutPcAddressesChoosesNone) {
  AddressPrompt prompt = Prompt();
  prompt.localAddresses.clear();
  HandedEntries handed;
  kivui::AddressDialog dialog(prompt, handed.Accept());
  // With no PC addresses the list is empty, so nothing can be chosen.
  EXPECT_EQ(Control<QComboBox>(&dialog, 1017)->count(), 0);
  ModalDialogDriver driver({}, kLeaveOthersOpen);
  driver.ThenTitled(u"QB5 Firmware Upgrade"_s, [](QWidget* w) {
    QTest::keyClicks(Control<QLineEdit>(w, 1000), u"192.168.0.10"_s);
    PressKey(w, Qt::Key_Return);
  });
  ASSERT_EQ(dialog.exec(), 1);
  // With nothing chosen the handed index is -1 rather than 0.
  EXPECT_EQ(handed.entries, (std::vector<std::pair<std::string, int>>{{"192.168.0.10", -1}}));
}

// The address accepted in one run is offered, selected, in the next; an
// address that was refused, or a Cancel, leaves the remembered one alone.
TEST(UpgraderWindows, AddressDialogOffersTheLastAcceptedAddress) {
  // One QtUpgradeUi serves all three runs, so what one run remembers is seen by the next.
  kivui::QtUpgradeUi ui;
  HandedEntries handed;
  struct Run {
    QString offeredText;  // what the entry showed at opening
    bool offeredSelected = false;
  };
  // Types `typed` (nullptr: nothing) and Return; after a refusal box, `key`.
  auto run = [&](const char* typed, Qt::Key key) {
    Run seen;
    ModalDialogDriver driver({}, kLeaveOthersOpen);
    driver.ThenTitled(QStringLiteral("QB5 Firmware Upgrade"), [&](QWidget* w) {
      auto* entry = Control<QLineEdit>(w, 1000);
      seen.offeredText = entry->text();
      // True only when the whole non-empty entry is selected, so typed keys replace the offered
      // address instead of appending to it.
      seen.offeredSelected = entry->selectedText() == entry->text() && !entry->text().isEmpty();
      if (typed) QTest::keyClicks(entry, QString::fromLatin1(typed));
      PressKey(w, Qt::Key_Return);
    });
    // This step only matches when a refusal box appears; in the second run it dismisses the box so
    // that the third step can send `key`.
    driver.Then([](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
                [](QWidget* w) { PressKey(w, Qt::Key_Return); });
    driver.ThenTitled(QStringLiteral("QB5 Firmware Upgrade"), [key](QWidget* w) { PressKey(w, key); });
    // The call blocks in the address window's modal loop while the driver acts, so `seen` is
    // filled before it is returned; the driver goes away with the run.
    ui.AddressDialog(Prompt(), handed.Accept());
    return seen;
  };
  // First run: nothing remembered yet; "10.1.0.13" is accepted at once (the
  // driver's later steps find no window and are left over).
  Run first = run("10.1.0.13", Qt::Key_Escape);
  // Nothing is remembered before the first accepted address, so the entry opens empty.
  EXPECT_EQ(first.offeredText, QString());
  // Second run: offered and selected; "1.2.3" replaces it and is refused,
  // then Escape.
  Run second = run("1.2.3", Qt::Key_Escape);
  EXPECT_EQ(second.offeredText, QStringLiteral("10.1.0.13"));
  EXPECT_TRUE(second.offeredSelected);
  // Third run: still 10.1.0.13; Return takes it as it stands.
  Run third = run(nullptr, Qt::Key_Return);
  EXPECT_EQ(third.offeredText, QStringLiteral("10.1.0.13"));
  EXPECT_EQ(handed.entries,
            (std::vector<std::pair<std::string, int>>{{"10.1.0.13", 0}, {"1.2.3", 0}, {"10.1.0.13", 0}}));
}

TEST(UpgraderWindows, PasswordDialogHandsOnTheEntriesAndReopensWithAdmin) {
  QString focusFirst, userFirst;
  {
    // The block ends the first dialog before the second is built, so what the second shows cannot
    // come from a live window.
    kivui::PasswordDialog dialog;
    ModalDialogDriver driver({}, kLeaveOthersOpen);
    driver.ThenTitled(u"Enter Password Information"_s, [&](QWidget* w) {
      focusFirst = FocusName(w);
      userFirst = Text(w, 1003);
      auto* user = Control<QLineEdit>(w, 1003);
      user->clear();
      QTest::keyClicks(user, u"root"_s);
      QTest::keyClicks(Control<QLineEdit>(w, 1005), u"s3cret"_s);
      PressKey(w, Qt::Key_Return);
    });
    ASSERT_EQ(dialog.exec(), 1);
    EXPECT_EQ(dialog.Entered().userName, "root");
    EXPECT_EQ(dialog.Entered().password, "s3cret");
    EXPECT_EQ(Text(&dialog, 1005), u""_s) << "the password stays in the window";
  }
  // Focus starts on the password field, because the user field arrives filled.
  EXPECT_EQ(focusFirst, u"id1005"_s);
  EXPECT_EQ(userFirst, u"admin"_s);

  // A new window shows "admin" again although "root" was entered, so the user name is not carried
  // over.
  kivui::PasswordDialog again;
  EXPECT_EQ(Text(&again, 1003), u"admin"_s);
  EXPECT_EQ(Text(&again, 1005), u""_s);
  EXPECT_EQ(Control<QLineEdit>(&again, 1005)->echoMode(), QLineEdit::Password);
  EXPECT_EQ(Text(&again, 1007), kPasswordHelpText);
  ModalDialogDriver driver({}, kLeaveOthersOpen);
  driver.ThenTitled(u"Enter Password Information"_s, [](QWidget* w) {
    QTest::keyClicks(Control<QLineEdit>(w, 1005), u"other"_s);
    PressKey(w, Qt::Key_Escape);
  });
  // Escape returns 0 and leaves Entered empty even though "other" was typed, so only OK hands the
  // entries on.
  EXPECT_EQ(again.exec(), 0);
  EXPECT_EQ(again.Entered().userName, "");
  EXPECT_EQ(again.Entered().password, "");
}

// Asked again after a refusal, the window says so in a line between the
// fields and the buttons; its size and help text stay as they are.
TEST(UpgraderWindows, PasswordDialogSaysWhenTheDeviceRefused) {
  kivui::QtUpgradeUi ui;
  for (bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "refused" : "first");
    QString help, line;
    QSize size;
    QRect lineArea, passwordArea, okArea;
    ModalDialogDriver driver({}, kLeaveOthersOpen);
    driver.ThenTitled(QStringLiteral("Enter Password Information"), [&](QWidget* w) {
      help = Text(w, 1007);
      size = w->size();
      // The "refused" label exists only in the refused form; in the first pass `line` stays empty.
      if (auto* label = w->findChild<QLabel*>(QStringLiteral("refused"))) {
        line = label->text();
        lineArea = label->geometry();
      }
      passwordArea = Control<QLineEdit>(w, 1005)->geometry();
      okArea = Control<QPushButton>(w, 1)->geometry();
      QTest::keyClicks(Control<QLineEdit>(w, 1005), QStringLiteral("pw"));
      PressKey(w, Qt::Key_Return);
    });
    const std::optional<PasswordEntry> entry = ui.PasswordDialog(PasswordPrompt{refused});
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->password, "pw");
    EXPECT_EQ(help, kPasswordHelpText);
    // The same 287×384 in both forms: the refusal line fits without growing the window.
    EXPECT_EQ(size, QSize(287, 384));
    if (!refused) {
      EXPECT_EQ(line, QString());
      continue;
    }
    EXPECT_EQ(line, QStringLiteral("The KIV refused the user name or password."));
    // The line must lie below the password field and above the OK button.
    EXPECT_GE(lineArea.top(), passwordArea.bottom());
    EXPECT_LE(lineArea.bottom(), okArea.top());
  }
}

TEST(UpgraderWindows, ConfirmDialogShowsTheIdentityInBothForms) {
  // The two-stage form appends a note naming the transition version 3.1.7 set by
  // Confirmation(true).
  const QString note = kConfirmText +
                       u"\n\nNote: Since your current firmware version\nis older than 3.1.7, this "
                       "upgrade procedure\nrequires additional steps and will be\nslightly "
                       "longer.\n"_s;
  struct Case {
    bool twoStages;
    QString text;
    QSize size;
  } cases[] = {{false, kConfirmText, QSize(258, 270)}, {true, note, QSize(279, 322)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.twoStages ? "two stages" : "direct");
    // A fresh dialog for each key, because exec closes the previous one.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
      kivui::ConfirmDialog dialog(Confirmation(c.twoStages));
      EXPECT_EQ(dialog.windowTitle(), u"Confirm Upgrade to Ver. 5.2.1"_s);
      EXPECT_EQ(dialog.size(), c.size);
      EXPECT_EQ(Text(&dialog, 1007), c.text);
      EXPECT_EQ(Text(&dialog, 1002), u"SN-0042"_s);
      EXPECT_EQ(Text(&dialog, 1003), u"00:0E:08:12:34:56"_s);
      EXPECT_EQ(Text(&dialog, 1004), u"2.0.13"_s);
      EXPECT_EQ(Text(&dialog, 1005), u"1.0.3"_s);
      EXPECT_EQ(Text(&dialog, 1006), u"QB4"_s);
      QString focus;
      ModalDialogDriver driver({}, kLeaveOthersOpen);
      driver.ThenTitled(u"Confirm Upgrade to Ver. 5.2.1"_s, [&](QWidget* w) {
        focus = FocusName(w);
        PressKey(w, key);
      });
      EXPECT_EQ(dialog.exec(), key == Qt::Key_Return ? 1 : 0);
      // Focus starts on control 1, which is why Return yields 1 here.
      EXPECT_EQ(focus, u"id1"_s);
    }
  }
}

// A device of another product than the image's: a warning above the buttons,
// which move down with the window's bottom; Upgrade still goes on.
TEST(UpgraderWindows, ConfirmDialogWarnsOfAnotherProduct) {
  struct Case {
    bool twoStages;
    QSize size;
  } cases[] = {{false, QSize(258, 312)}, {true, QSize(279, 364)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.twoStages ? "two stages" : "direct");
    // The identity still says QB4 while the image says QB5, which is the mismatch the warning
    // names.
    UpgradeConfirmation confirmation = Confirmation(c.twoStages);  // the device is a QB4
    confirmation.imageProductName = "QB5";
    confirmation.productMismatch = true;
    kivui::ConfirmDialog dialog(confirmation);
    // The warning adds 42 px of height in both forms: 312 - 270 and 364 - 322.
    EXPECT_EQ(dialog.size(), c.size);
    auto* warning = dialog.findChild<QLabel*>(QStringLiteral("productWarning"));
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->text(), QStringLiteral("Warning: this firmware is for the QB5, but this KIV says it is a QB4."));
    const QRect upgrade = Control<QPushButton>(&dialog, 1)->geometry();
    // The warning must sit below the product field and above the Upgrade button.
    EXPECT_GE(warning->geometry().top(), Control<QLineEdit>(&dialog, 1006)->geometry().bottom());
    EXPECT_LE(warning->geometry().bottom(), upgrade.top());
    EXPECT_EQ(Text(&dialog, 1006), QStringLiteral("QB4"));
    ModalDialogDriver driver({}, kLeaveOthersOpen);
    driver.ThenTitled(QStringLiteral("Confirm Upgrade to Ver. 5.2.1"), [](QWidget* w) { PressKey(w, Qt::Key_Return); });
    EXPECT_EQ(dialog.exec(), 1);
  }
  // Without productMismatch no warning label is created at all.
  kivui::ConfirmDialog matching(Confirmation(false));
  EXPECT_EQ(matching.findChild<QLabel*>(QStringLiteral("productWarning")), nullptr);
}

TEST(UpgraderWindows, WarningDialogDefaultsToCancel) {
  struct Case {
    std::function<void(QWidget*)> act;
    // Return and Escape both give 0 and only a click on control 1 gives 1, because the default
    // button is the one with focus, control 2.
    int result;
  } cases[] = {{[](QWidget* w) { PressKey(w, Qt::Key_Return); }, 0},
               {[](QWidget* w) { PressKey(w, Qt::Key_Escape); }, 0},
               {[](QWidget* w) { Click(w, 1); }, 1}};
  for (const Case& c : cases) {
    // The argument names the product in the title, "QB5 Firmware Upgrade".
    kivui::WarningDialog dialog(u"QB5"_s);
    EXPECT_EQ(Text(&dialog, 1021), kWarningText);
    QString focus;
    ModalDialogDriver driver({}, kLeaveOthersOpen);
    driver.ThenTitled(u"QB5 Firmware Upgrade"_s, [&](QWidget* w) {
      focus = FocusName(w);
      c.act(w);
    });
    EXPECT_EQ(dialog.exec(), c.result);
    EXPECT_EQ(focus, u"id2"_s);
  }
}

TEST(UpgraderWindows, SuccessDialogShowsTheReportedVersion) {
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
    kivui::SuccessDialog dialog("10.1.0.13", "5.2.1(QB)");
    EXPECT_EQ(Text(&dialog, 1004), u"5.2.1(QB)"_s);
    EXPECT_EQ(Text(&dialog, 1007), u"Your KIV has been successfully\nupgraded to the version shown\nbelow."_s);
    ModalDialogDriver driver({}, kLeaveOthersOpen);
    driver.ThenTitled(u"KIV@10.1.0.13 Upgrade Successful!"_s, [&](QWidget* w) { PressKey(w, key); });
    // The result is not checked; either key must close the window, and no step may be left over.
    dialog.exec();
    EXPECT_EQ(driver.StepsLeft(), 0u);
  }
}

TEST(UpgraderWindows, ProgressWindowsShowTheirFixedTexts) {
  kivui::DownloadWaitDialog download(u"Waiting For Firmware Download Request From KIV"_s);
  EXPECT_EQ(Text(&download, 1022), kDownloadWaitText);
  kivui::UploadProgressDialog upload(u"Uploading Firmware To KIV"_s);
  auto* notice = upload.findChild<QLabel*>(u"notice"_s);
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->text(), kUploadNotice);
  EXPECT_EQ(notice->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

// Every window opens centred on the screen, and none of its controls lies
// outside it.
TEST(UpgraderWindows, WindowsOpenCentredWithTheirControlsInside) {
  HandedEntries handed;
  std::vector<std::unique_ptr<QWidget>> windows;
  // One of each window, with the refused password form, the mismatch confirmation and a non-69
  // download port, so that every optional line is checked too.
  windows.emplace_back(new kivui::WarningDialog(u"QB5"_s));
  windows.emplace_back(new kivui::AddressDialog(Prompt(true), handed.Accept()));
  windows.emplace_back(new kivui::PasswordDialog);
  windows.emplace_back(new kivui::PasswordDialog(PasswordPrompt{true}));
  windows.emplace_back(new kivui::ConfirmDialog(Confirmation(true)));
  UpgradeConfirmation otherProduct = Confirmation(false);
  otherProduct.imageProductName = "QB5";
  otherProduct.productMismatch = true;
  windows.emplace_back(new kivui::ConfirmDialog(otherProduct));
  windows.emplace_back(new kivui::SuccessDialog("10.1.0.13", "5.2.1"));
  windows.emplace_back(new kivui::WaitDialog(u"Connecting with KIV@10.1.0.13"_s));
  windows.emplace_back(new kivui::DownloadWaitDialog(u"Waiting"_s));
  windows.emplace_back(new kivui::DownloadWaitDialog(u"Waiting"_s, 47123));
  windows.emplace_back(new kivui::UploadProgressDialog(u"Uploading Firmware To KIV"_s));
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  for (auto& window : windows) {
    SCOPED_TRACE(window->metaObject()->className());
    // Moving to (3, 7) first means a centred frame can only come from the window centring itself
    // when shown.
    window->move(3, 7);
    window->show();
    // Lets the show and any placement it triggers take effect before the geometry is read.
    QCoreApplication::processEvents();
    const QRect frame = window->frameGeometry();
    // The left edge is rounded down by integer division; e.g. a 1024-pixel screen and a 248-pixel
    // frame give 388.
    EXPECT_EQ(frame.left(), (screen.width() - frame.width()) / 2);
    EXPECT_EQ(frame.top(), (screen.height() - frame.height()) / 2);
    // Only direct children are checked, and separate windows among them are skipped because they
    // are not laid out inside.
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (child->isWindow()) continue;
      EXPECT_TRUE(window->rect().contains(child->geometry()))
          << child->objectName().toStdString() << " " << child->metaObject()->className();
    }
    // Hidden again so that the next window is the only one shown.
    window->hide();
  }
}

// Which starts go on to the windows: only a window system without its display
// is stopped on the terminal; offscreen and the like need none.
TEST(UpgraderCommandLine, StopsOnlyWhenTheWindowSystemHasNoDisplay) {
  struct Case {
    std::vector<const char*> args;
    CommandLineEnvironment environment;  // QT_QPA_PLATFORM, DISPLAY, WAYLAND_DISPLAY
    // The environment fields follow the order in the comment above; -1 stands for "no answer".
    int stoppedWith;                     // -1: goes on to the windows
  } cases[] = {
      {{}, {"", "", ""}, 1},
      {{}, {"", ":0", ""}, -1},
      {{}, {"", "", "wayland-0"}, -1},
      {{}, {"xcb", "", ""}, 1},
      {{}, {"wayland-egl", "", ""}, 1},
      {{}, {"offscreen", "", ""}, -1},
      {{"-platform", "offscreen"}, {"xcb", "", ""}, -1},
      {{"-platform", "xcb"}, {"offscreen", "", ""}, 1},
      {{"--version"}, {"offscreen", ":0", ""}, 0},
      {{"-h"}, {"", "", ""}, 0},
  };
  for (const Case& c : cases) {
    // The program name is put first, as a real argv would have it.
    std::vector<const char*> argv{"KivUpgrade"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(testing::PrintToString(argv) + " platform " + c.environment.qpaPlatform);
    const auto answer = AnswerCommandLine(static_cast<int>(argv.size()), argv.data(), c.environment);
    // No answer means the start goes on to the windows. For example, "-platform offscreen" with
    // QT_QPA_PLATFORM=xcb goes on, because the command line wins over the environment, while
    // "-platform xcb" with offscreen stops with 1. --version and -h end with 0 whatever the
    // environment.
    EXPECT_EQ(answer ? answer->exitCode : -1, c.stoppedWith);
  }
}

// Runs `work` on another thread while the GUI thread serves its calls, for
// at most five seconds.
void RunBesideGui(std::function<void()> work) {
  // Shared, so that a detached worker still has a flag to write after this function returns.
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread worker([work, done] {
    work();
    *done = true;
  });
  // At most 1000 waits of 5 ms, about five seconds. qWait processes events, so calls the worker
  // hands to the GUI thread are served meanwhile.
  for (int i = 0; i < 1000 && !*done; ++i) QTest::qWait(5);
  if (!*done) {
    // Detaching keeps the std::thread destructor from terminating the process; the worker is left
    // running.
    worker.detach();
    ADD_FAILURE() << "the call from the other thread did not come back";
    return;
  }
  worker.join();
}

TEST(UpgraderWindows, ModalCallsFromAnotherThreadOpenOnTheGuiThread) {
  kivui::QtUpgradeUi ui;
  QThread* dialogThread = nullptr;
  ModalDialogDriver driver({}, kLeaveOthersOpen);
  // The window's thread is recorded to show that it was created on the GUI thread, not on the
  // caller's.
  driver.ThenTitled(u"Confirm Upgrade to Ver. 5.2.1"_s, [&](QWidget* w) {
    dialogThread = w->thread();
    PressKey(w, Qt::Key_Return);
  });
  int result = -1;
  // The call blocks on the worker while the modal window runs on the GUI thread; `result` is read
  // only after RunBesideGui has joined the worker.
  RunBesideGui([&] { result = ui.ConfirmDialog(Confirmation(false)); });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(dialogThread, QCoreApplication::instance()->thread());
}

// The area of the bar's paint events.
class PaintRecorder : public QObject {
 public:
  QRegion painted;
  // Each paint event's region is added to the total; returning false lets the bar paint as usual.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
};

// A new value repaints the bar only where its pixels change, and not at all
// when none does: every pixel that a whole new drawing changes lies in the
// area repainted.
TEST(UpgraderWindows, BarRepaintsOnlyWhatChanges) {
  using namespace Qt::Literals::StringLiterals;
  kivui::WaitDialog window(u"Connecting with KIV@10.1.0.13"_s);
  window.show();
  // Paint events reach the bar only once the window is exposed.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  kivui::ProgressBar* bar = window.Bar();
  PaintRecorder recorder;
  bar->installEventFilter(&recorder);
  // kPart also requires that the repainted area is narrower than half the bar.
  enum Repaint { kNone, kPart, kWhole };  // kPart: less than half the bar
  struct Case {
    int maximum, from, to;
    Repaint repaint;
  } cases[] = {
      {100, 10, 15, kPart},   {100, 0, 5, kPart},      {100, 95, 100, kPart},  {100, 100, 0, kWhole},
      {100, 50, 20, kPart},   {1000, 401, 402, kNone}, {1000, 999, 0, kWhole}, {937, 0, 1, kPart},
      {937, 302, 304, kNone}, {937, 300, 320, kPart},  {937, 930, 937, kPart},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.maximum << ": " << c.from << " to " << c.to);
    bar->setRange(0, c.maximum);
    bar->setValue(c.from);
    // Grabbing renders the bar directly, so `before` holds the pixels for `from` whether or not
    // its paint is still pending.
    const QImage before = bar->grab().toImage();
    // Pending paints for setRange and `from` are flushed before the recorder is cleared, so only
    // the change to `to` is counted.
    QCoreApplication::processEvents();
    recorder.painted = QRegion();
    bar->setValue(c.to);
    QCoreApplication::processEvents();
    const QRegion painted = recorder.painted;
    const QImage after = bar->grab().toImage();
    EXPECT_EQ(bar->value(), c.to);
    // The pixels change exactly when a repaint is expected, and a paint event arrives in the same
    // cases.
    EXPECT_EQ(before != after, c.repaint != kNone);
    EXPECT_EQ(!painted.isEmpty(), c.repaint != kNone);
    // Counts pixels that changed outside the painted area; any such pixel would be left stale on
    // screen.
    int outside = 0;
    for (int y = 0; y < after.height(); ++y) {
      for (int x = 0; x < after.width(); ++x) {
        if (before.pixel(x, y) != after.pixel(x, y) && !painted.contains(QPoint(x, y))) ++outside;
      }
    }
    EXPECT_EQ(outside, 0);
    if (c.repaint == kPart) {
      EXPECT_LT(painted.boundingRect().width(), bar->width() / 2);
    }
  }
}

class MetaCallCounter : public QObject {
 public:
  int count = 0;
  // Queued calls are delivered to `ui` as MetaCall events, so this counts how often the GUI thread
  // is woken for it.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MetaCall) ++count;
    return false;
  }
};

// A transfer reports every block; the GUI thread must get at most one pending
// update per window, carrying the latest position and title.
TEST(UpgraderWindows, ProgressReportsAreCoalesced) {
  kivui::QtUpgradeUi ui;
  using P = UpgradeUi::Progress;
  // The window is opened from another thread, as the upgrader does, so the later calls come from
  // outside the GUI thread.
  RunBesideGui([&] { ui.OpenProgress(P::UploadProgress, "Uploading Firmware To KIV", 70000); });
  ASSERT_NE(ui.Window(P::UploadProgress), nullptr);

  MetaCallCounter counter;
  ui.installEventFilter(&counter);
  std::thread transfer([&] {
    // 60000 positions and 60000 titles are reported while the GUI thread handles no events.
    for (int block = 1; block <= 60000; ++block) {
      ui.SetProgressPosition(P::UploadProgress, block);
      ui.SetProgressTitle(P::UploadProgress, "Uploading " + std::to_string(block));
    }
  });
  transfer.join();  // the GUI thread serves nothing meanwhile
  QCoreApplication::processEvents();
  ui.removeEventFilter(&counter);

  // At most two queued calls for all 120000 reports, and they still carry the last block's
  // position and title.
  EXPECT_LE(counter.count, 2);
  EXPECT_EQ(ui.Window(P::UploadProgress)->Bar()->value(), 60000);
  EXPECT_EQ(ui.Window(P::UploadProgress)->windowTitle(), u"Uploading 60000"_s);
}

// A position that draws the same pixels as the bar shows does not wake the
// GUI thread; one that moves the bar does.
TEST(UpgraderWindows, PositionsThatChangeNoPixelWakeNobody) {
  kivui::QtUpgradeUi ui;
  using P = UpgradeUi::Progress;
  RunBesideGui([&] { ui.OpenProgress(P::UploadProgress, "Updating Target Firmware to KIV@10.1.0.13", 937); });
  ASSERT_NE(ui.Window(P::UploadProgress), nullptr);
  const kivui::ProgressBar* bar = ui.Window(P::UploadProgress)->Bar();
  // The step table depends on this width: at 425 pixels and a maximum of 937, it expects 301 to
  // draw the same as 300.
  ASSERT_EQ(bar->width(), 425);
  MetaCallCounter counter;
  ui.installEventFilter(&counter);
  const struct {
    int position;
    int wakeUps;
    int shown;
  } steps[] = {{300, 1, 300}, {301, 0, 300}, {320, 1, 320}, {320, 0, 320}, {0, 1, 0}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.position);
    counter.count = 0;
    RunBesideGui([&] { ui.SetProgressPosition(P::UploadProgress, step.position); });
    // Twice the update interval, so that any update held back for spacing has arrived before
    // counting.
    QTest::qWait(2 * kivui::QtUpgradeUi::kProgressUpdateInterval.count());
    EXPECT_EQ(counter.count, step.wakeUps);
    EXPECT_EQ(bar->value(), step.shown);
  }
  ui.removeEventFilter(&counter);
}

// Told to, a window moves its bar on its own, to where the clock says, until
// the next position; a position reported just before does not stop it.
TEST(UpgraderWindows, BarMovesOnItsOwnUntilTheNextPosition) {
  kivui::QtUpgradeUi ui;
  using P = UpgradeUi::Progress;
  RunBesideGui([&] { ui.OpenProgress(P::Wait, "Connecting with KIV@10.1.0.13", 100); });
  ASSERT_NE(ui.Window(P::Wait), nullptr);
  const kivui::ProgressBar* bar = ui.Window(P::Wait)->Bar();
  std::vector<int> shown;
  QObject::connect(bar, &kivui::ProgressBar::valueChanged, [&shown](int value) { shown.push_back(value); });
  const uint32_t start = GetClock().NowMs();
  // One step per 50 ms since `start`, capped at 100; e.g. 300 ms after the start gives 6.
  const auto positionAt = [start](uint32_t now) { return std::min(100, static_cast<int>((now - start) / 50)); };
  RunBesideGui([&] {
    ui.SetProgressPosition(P::Wait, 5);
    // The animation is started right after position 5 is reported, and that earlier position must
    // not stop it.
    ui.AnimateProgress(P::Wait, positionAt, 50);
  });
  QTest::qWait(600);
  // In 600 ms the bar must have moved at least four times and never backwards.
  EXPECT_GE(shown.size(), 4u);
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
  // Within 3 of the clock's position, about 150 ms of drift at 50 ms a step.
  EXPECT_NEAR(bar->value(), positionAt(GetClock().NowMs()), 3);

  RunBesideGui([&] { ui.SetProgressPosition(P::Wait, 7); });
  QTest::qWait(150);
  // After 150 ms, three clock steps, the bar still shows 7, so a reported position ends the
  // animation.
  EXPECT_EQ(bar->value(), 7);
  RunBesideGui([&] { ui.CloseProgress(P::Wait); });
}

// Served from another port than 69, the waiting window names it in a line
// between its text and its bar, and grows by that line; from 69, nothing.
TEST(UpgraderWindows, DownloadWaitNamesThePortWhenItIsNot69) {
  kivui::QtUpgradeUi ui;
  using P = UpgradeUi::Progress;
  struct Case {
    uint16_t port;
    QString line;  // empty: none
    int height;
  } cases[] = {
      {69, QString(), 229},
      {70,
       QStringLiteral("This PC serves the firmware from UDP port 70, not 69: let the KIV "
                      "reach that port through any firewall on this PC."),
       262},
      {47123,
       QStringLiteral("This PC serves the firmware from UDP port 47123, not 69: let the "
                      "KIV reach that port through any firewall on this PC."),
       262},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    RunBesideGui([&] { ui.OpenDownloadWait("Waiting For Firmware Download Request From KIV", 1000, c.port); });
    kivui::ProgressWindow* window = ui.Window(P::DownloadWait);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Text(window, 1022), kDownloadWaitText);
    // The port line adds 33 px: 229 without it, 262 with it, whatever the port's digit count.
    EXPECT_EQ(window->size(), QSize(405, c.height));
    EXPECT_EQ(window->Bar()->maximum(), 1000);
    auto* line = window->findChild<QLabel*>(QStringLiteral("servedPort"));
    // A missing label counts as an empty line, matching the 69 case.
    EXPECT_EQ(line ? line->text() : QString(), c.line);
    if (line) {
      EXPECT_GE(line->geometry().top(), Control<QPlainTextEdit>(window, 1022)->geometry().bottom());
      EXPECT_LE(line->geometry().bottom(), window->Bar()->geometry().top());
    }
    // Closed before the next case, so that Window(DownloadWait) then returns the newly opened
    // window.
    RunBesideGui([&] { ui.CloseProgress(P::DownloadWait); });
  }
}

// However fast the blocks come, the window takes them at most every 30 ms, and
// the last one reported is the one it ends up showing.
TEST(UpgraderWindows, ProgressUpdatesAreSpacedInTimeAndTheLastIsShown) {
  using Clock = std::chrono::steady_clock;
  kivui::QtUpgradeUi ui;
  using P = UpgradeUi::Progress;
  RunBesideGui([&] { ui.OpenProgress(P::UploadProgress, "Uploading Firmware To KIV", 70000); });
  ASSERT_NE(ui.Window(P::UploadProgress), nullptr);
  std::vector<Clock::time_point> shown;
  QObject::connect(ui.Window(P::UploadProgress)->Bar(), &kivui::ProgressBar::valueChanged,
                   [&shown](int) { shown.push_back(Clock::now()); });

  int last = 0;
  RunBesideGui([&] {
    // Reports for 300 ms with 100 µs pauses, far more often than the window may take them.
    const auto end = Clock::now() + std::chrono::milliseconds(300);
    while (Clock::now() < end) {
      ++last;
      ui.SetProgressPosition(P::UploadProgress, last);
      ui.SetProgressTitle(P::UploadProgress, "Uploading " + std::to_string(last));
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  });
  // Waits long enough for an update held back by the spacing to arrive.
  QTest::qWait(100);

  EXPECT_EQ(ui.Window(P::UploadProgress)->Bar()->value(), last);
  EXPECT_EQ(ui.Window(P::UploadProgress)->windowTitle().toStdString(), "Uploading " + std::to_string(last));
  ASSERT_GE(shown.size(), 2u);
  // Fewer updates than a tenth of the reports: most reports are absorbed into later ones.
  EXPECT_LT(static_cast<int>(shown.size()), last / 10);
  for (size_t i = 1; i < shown.size(); ++i) {
    // 29 rather than 30 ms leaves a millisecond of timer slack.
    EXPECT_GE(shown[i] - shown[i - 1], std::chrono::milliseconds(29)) << "update " << i;
  }
}

// Cancel in a progress window or the password window: the error box, then the
// end of the process with exit code 0. Each case runs in a child process.
void ReportBoxesAndEnd() {
  // The end hook prints a line the death tests match, so ending through it can be told apart from
  // any other exit.
  SetEndProcessHook([] { std::fprintf(stderr, "process ended\n"); });
  // Allocated and never freed, so the driver keeps watching for boxes until the process ends, for
  // up to 20 seconds.
  auto* driver = new ModalDialogDriver({}, kLeaveOthersOpen, std::chrono::seconds(20));
  driver->Then([](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
               [](QWidget* w) {
                 // Title and text are printed separated by '|', as kAbortSeen expects.
                 std::fprintf(stderr, "box %s|%s\n", qPrintable(w->windowTitle()),
                              qPrintable(qobject_cast<QMessageBox*>(w)->text()));
                 PressKey(w, Qt::Key_Return);
               });
}

enum class Gesture { CancelButton, Escape, CloseBox };

void CancelProgressWindow(UpgradeUi::Progress which, Gesture gesture) {
  ReportBoxesAndEnd();
  // Static, so the ui passed to SetUi outlives this function and the windows opened through it.
  static kivui::QtUpgradeUi ui;
  SetUi(&ui);
  RunBesideGui([&] { ui.OpenProgress(which, "Some title", 100); });
  kivui::ProgressWindow* window = ui.Window(which);
  switch (gesture) {
    case Gesture::CancelButton:
      // Control 2 is the window's Cancel button.
      Click(window, 2);
      break;
    case Gesture::Escape:
      QTest::keyClick(window, Qt::Key_Escape);
      break;
    case Gesture::CloseBox:
      window->close();
      break;
  }
  // If cancelling ends the process, this wait is never finished. Otherwise "still running" is
  // printed and the function returns, which makes the death test fail.
  QTest::qWait(5000);
  std::fprintf(stderr, "still running\n");
}

// "\\|" matches a literal '|', so the box's title and text must appear on one line, followed by
// the line from the end hook.
constexpr const char* kAbortSeen = "box KIV Firwmare Upgrade Error\\|Upgrade Failed: User Abort\nprocess ended";

TEST(UpgraderCancel, EveryProgressWindowEndsTheProcessOnCancel) {
  using P = UpgradeUi::Progress;
  for (P which : {P::Wait, P::DownloadWait, P::UploadProgress}) {
    for (Gesture gesture : {Gesture::CancelButton, Gesture::Escape, Gesture::CloseBox}) {
      // The Gesture sits in the units digit (0 Cancel button, 1 Escape, 2 close box) and the
      // window kind in the tens.
      SCOPED_TRACE(static_cast<int>(which) * 10 + static_cast<int>(gesture));
      EXPECT_EXIT(CancelProgressWindow(which, gesture), ::testing::ExitedWithCode(0), kAbortSeen);
    }
  }
}

TEST(UpgraderCancel, PasswordCancelEndsTheProcess) {
  auto cancelPassword = [] {
    ReportBoxesAndEnd();
    static kivui::QtUpgradeUi ui;
    SetUi(&ui);
    ModalDialogDriver driver({}, kLeaveOthersOpen);
    // Clicking control 2, Cancel, on the password window must lead to the error box and the end of
    // the process.
    driver.ThenTitled(u"Enter Password Information"_s, [](QWidget* w) { Click(w, 2); });
    // The password window is asked for from another thread, through the ui just given to SetUi.
    RunBesideGui([] { Ui().PasswordDialog(PasswordPrompt{}); });
    std::fprintf(stderr, "still running\n");
  };
  EXPECT_EXIT(cancelPassword(), ::testing::ExitedWithCode(0), kAbortSeen);
}

}  // namespace

int main(int argc, char** argv) {
  // The windows are driven offscreen, also when the build lists the tests.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // The user's settings go to a folder of this run's own.
  char settingsFolder[] = "/tmp/upgrader-ui-settings-XXXXXX";
  // mkdtemp fills in the XXXXXX in place; if it fails, the run ends with 2 before any test.
  if (!mkdtemp(settingsFolder)) return 2;
  // Overwritten unconditionally, unlike QT_QPA_PLATFORM, so that no test reads or writes the
  // user's real settings.
  setenv("XDG_CONFIG_HOME", settingsFolder, 1);
  // Created after the environment is set, so that Qt reads the offscreen platform and the settings
  // folder, and before any test builds a widget.
  QApplication application(argc, argv);
  kivui::UseDialogFont();
  ::testing::InitGoogleTest(&argc, argv);
  // The threadsafe style re-runs the test binary for each death test instead of forking the
  // running one, whose threads could not be forked safely.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const int result = RUN_ALL_TESTS();
  // The settings folder is removed whatever the result; it is not removed when mkdtemp has failed.
  std::filesystem::remove_all(settingsFolder);
  return result;
}
