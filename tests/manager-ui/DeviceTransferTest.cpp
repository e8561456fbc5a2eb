// Transfers started by dropping icons, against the simulated device.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "GradientButton.h"
#include "GradientPanel.h"
#include "IconNamed.h"
#include "MainWindow.h"
#include "ManagerTestSupport.h"
#include "SimRunner.h"
#include "TransferProgress.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Replaces only the first match and leaves the text unchanged when there is none, so a missing
// value shows up later as a failed find.
std::string ReplaceOnce(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// A full round trip against a kiv800 simulator. A new Copy configuration is made and filled from
// the device, edited on disk and written back, and the device is read again into a second
// configuration, Check, to see the edits.
TEST(DeviceTransfer, CopyIntoNewConfigurationThenWriteItBack) {
  WorkFolder folder;
  SimRunner sim({"--listen", "127.0.8.1:0", "--kind", "kiv800"});
  WriteFile("Sim.Device", "[Device]\r\nIP=" + sim.HostPort() + "\r\n");
  WriteFile("Sim.Device.Ini", "[Location]\r\nX=20\r\nY=20\r\n");
  {
    auto window = OpenMainWindow();
    window->SetTimeouts({2000, 5000});
    // Dragging the new-entry icon asks for a name; the driver types Copy and accepts.
    ModalDialogDriver naming({TypeAndAccept(u"Copy"_s)});
    DragWithMouse(window->newEntryIcon, QPoint(30, 20), window->configurationPanel, QPoint(150, 150));
    EntryIcon* copy = IconNamed(window->configurationPanel, "Copy");
    ASSERT_NE(copy, nullptr);
    // This click turns move mode off so the next drop copies; the third window finds this setting
    // remembered.
    QTest::mouseClick(window->modeButton, Qt::LeftButton);

    // none has no scripted answers; Met() lists every modal it meets, so an empty list shows no
    // question was asked.
    ModalDialogDriver none;
    DragWithMouse(IconNamed(window->devicePanel, "Sim"), QPoint(10, 10), copy, QPoint(10, 10));
    EXPECT_TRUE(none.Met().empty()) << "a configuration just made takes its first copy without a question";
    EXPECT_EQ(window->StatusText(), u"Varnel \"Sim\" copied to configuration \"Copy\""_s);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(copy->IsNew());
    EXPECT_FALSE(copy->Changed());
    EXPECT_EQ(ReadFile("Copy.Configuration").rfind("Device=1\r\n", 0), 0u)
        << "the copy is on disk before the user is told it is done";
    // Reading the device took exactly one request, a GET of the advanced page.
    ASSERT_EQ(sim.HttpRequests().size(), 1u);
    EXPECT_EQ(sim.HttpRequests()[0].rfind("GET /admin/advanced HTTP/1.1\r\n", 0), 0u);
  }
  const std::string stored = ReadFile("Copy.Configuration");
  ASSERT_EQ(stored.rfind("Device=1\r\n", 0), 0u) << stored;
  // These are the simulator's values for this kind, and the two edited below.
  ASSERT_NE(stored.find("\r\nP3=Front+Desk\r\n"), std::string::npos) << stored;
  ASSERT_NE(stored.find("\r\nP57=PCMU|PCMU=0|PCMA=8|G.729=18\r\n"), std::string::npos) << stored;

  // The administrator edits the stored configuration, then writes it back.
  std::string edited = ReplaceOnce(stored, "\r\nP3=Front+Desk\r\n", "\r\nP3=Lobby+Phone\r\n");
  // Only the chosen codec before the bar changes; the list of codecs after it stays as it was.
  edited = ReplaceOnce(edited, "\r\nP57=PCMU|", "\r\nP57=PCMA|");
  WriteFile("Copy.Configuration", edited);
  {
    auto window = OpenMainWindow();
    window->SetTimeouts({2000, 5000});
    ModalDialogDriver confirm({PressButton(QMessageBox::Yes)});
    DragWithMouse(IconNamed(window->configurationPanel, "Copy"), QPoint(10, 10), IconNamed(window->devicePanel, "Sim"),
                  QPoint(10, 10));
    // Writing a configuration to a device asks exactly one Confirm question.
    ASSERT_EQ(confirm.Met().size(), 1u);
    EXPECT_EQ(confirm.Met()[0].title, u"Confirm"_s);
    EXPECT_EQ(confirm.Met()[0].text,
              u"Are you sure you want to overwrite your Varnel \"Sim\" configuration with configuration \"Copy\""_s);
    EXPECT_EQ(window->StatusText(), u"Configuration \"Copy\" copied to Varnel \"Sim\""_s);
  }
  const std::vector<std::string> requests = sim.HttpRequests();
  ASSERT_EQ(requests.size(), 2u);
  // The write is a form POST to avarnel.kiv. PCMA goes out as its number, 8, and the Device= kind
  // line is left out.
  EXPECT_EQ(requests[1].rfind("POST /admin/avarnel.kiv HTTP/1.0\r\n", 0), 0u) << requests[1];
  EXPECT_NE(requests[1].find("P3=Lobby+Phone"), std::string::npos);
  EXPECT_NE(requests[1].find("P57=8"), std::string::npos);
  EXPECT_EQ(requests[1].find("Device="), std::string::npos) << "the kind line is not sent";
  EXPECT_EQ(ReadFile("Copy.Configuration"), edited) << "writing to a device stores nothing";

  // The device now shows the new values: copy it into a second configuration.
  WriteFile("Check.Configuration.Ini", "[Location]\r\nX=200\r\nY=200\r\n");
  {
    auto window = OpenMainWindow();
    window->SetTimeouts({2000, 5000});
    // Move mode is still off from the first window. This click turns it on for the new-entry drag,
    // and the click after the drag turns it off again for the copy.
    ASSERT_FALSE(window->MoveMode()) << "the mode chosen in the first run";
    QTest::mouseClick(window->modeButton, Qt::LeftButton);
    ModalDialogDriver naming({TypeAndAccept(u"Check"_s)});
    DragWithMouse(window->newEntryIcon, QPoint(30, 20), window->configurationPanel, QPoint(250, 250));
    EntryIcon* check = IconNamed(window->configurationPanel, "Check");
    ASSERT_NE(check, nullptr);
    QTest::mouseClick(window->modeButton, Qt::LeftButton);
    DragWithMouse(IconNamed(window->devicePanel, "Sim"), QPoint(10, 10), check, QPoint(10, 10));
  }
  // Reading the device again shows both edits, proving the POST reached it.
  const std::string check = ReadFile("Check.Configuration");
  EXPECT_NE(check.find("\r\nP3=Lobby+Phone\r\n"), std::string::npos) << check;
  EXPECT_NE(check.find("\r\nP57=PCMA|PCMU=0|PCMA=8|G.729=18\r\n"), std::string::npos) << check;
}

TEST(DeviceTransfer, UnreachableDeviceShowsTheErrorBoxAndAFailedStatus) {
  WorkFolder folder;
  // The device's address names port 1 of a loopback address, where the test expects no answer.
  WriteFile("Gone.Device", "[Device]\r\nIP=127.0.8.1:1\r\n");
  WriteFile("Kept.Configuration", "A=1\r\n");
  WriteFile("VarnelConfig.Ini", "[DEFAULT]\r\nMOVE_MODE=0\r\n");
  auto window = OpenMainWindow();
  window->SetTimeouts({2000, 5000});
  EntryIcon* kept = IconNamed(window->configurationPanel, "Kept");
  // Kept has no location file, so it is placed by hand; SetChanged(false) lets the test check that
  // the failed copy does not mark it changed.
  kept->move(150, 150);
  kept->SetChanged(false);
  // Two modals in order: Yes to the overwrite question, then OK on the error box.
  ModalDialogDriver script({PressButton(QMessageBox::Yes), PressButton(QMessageBox::Ok)});
  DragWithMouse(IconNamed(window->devicePanel, "Gone"), QPoint(10, 10), kept, QPoint(10, 10));
  ASSERT_EQ(script.Met().size(), 2u);
  EXPECT_EQ(script.Met()[0].text, u"Are you sure you want to overwrite your Varnel \"Kept\" configuration"_s);
  EXPECT_EQ(script.Met()[1].title, u"Error"_s);
  // Only the first line of the error is fixed; what follows depends on the connection failure.
  EXPECT_TRUE(script.Met()[1].text.startsWith(u"Unable to get configuration from Varnel \"Gone\"\r\n"_s))
      << script.Met()[1].text.toStdString();
  EXPECT_EQ(window->StatusText(), u"Varnel \"Gone\" not copied to configuration \"Kept\""_s);
  EXPECT_FALSE(kept->Changed());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// An error of the configuration raised by a drop leaves the event handler and
// reaches the application's error box; the window goes on.
TEST(DeviceTransfer, ErrorRaisedByADropReachesTheApplicationsErrorBox) {
  WorkFolder folder;
  // A page without a body tag, served by the simulator in place of a device page, makes reading
  // the device fail inside the configuration code.
  WriteFile("NoBody.html", "<html><window><INPUT NAME=a VALUE=1></window></html>");
  SimRunner sim({"--listen", "127.0.8.2:0", "--page", folder.Path() + "/NoBody.html"});
  WriteFile("Sim.Device", "[Device]\r\nIP=" + sim.HostPort() + "\r\n");
  WriteFile("Sim.Device.Ini", "[Location]\r\nX=20\r\nY=20\r\n");
  WriteFile("Kept.Configuration", "Device=1\r\nA=1\r\n");
  WriteFile("Kept.Configuration.Ini", "[Location]\r\nX=20\r\nY=20\r\n");
  WriteFile("Empty.Configuration", "");
  WriteFile("Empty.Configuration.Ini", "[Location]\r\nX=20\r\nY=120\r\n");
  WriteFile("VarnelConfig.Ini", "[DEFAULT]\r\nMOVE_MODE=0\r\n");
  auto window = OpenMainWindow();
  window->SetTimeouts({2000, 5000});
  EntryIcon* device = IconNamed(window->devicePanel, "Sim");
  struct Drop {
    const char* what;
    QWidget* from;
    QWidget* to;
    QString message;
    QString status;
  };
  // Two errors from opposite directions: reading the bodiless page into Kept, and writing the
  // settings-free Empty configuration to the device.
  const Drop drops[] = {
      {"a page without a body tag", device, IconNamed(window->configurationPanel, "Kept"),
       u"Unknown device type (Varnel, line 242)"_s,
       u"Varnel \"Sim\" not copied to configuration \"Kept\": its page could not be read"_s},
      {"a configuration without settings", IconNamed(window->configurationPanel, "Empty"), device,
       u"List index out of bounds (0)"_s,
       u"Configuration \"Empty\" not copied to Varnel \"Sim\": it holds no settings; copy a device into it first"_s},
  };
  for (const Drop& drop : drops) {
    ModalDialogDriver script({PressButton(QMessageBox::Yes), PressButton(QMessageBox::Ok)});
    DragWithMouse(drop.from, QPoint(10, 10), drop.to, QPoint(10, 10));
    ASSERT_EQ(script.Met().size(), 2u) << drop.what;
    EXPECT_EQ(script.Met()[0].title, u"Confirm"_s) << drop.what;
    // The error reaches the application's own box, titled VarnelManager, with the raw message,
    // while the status line gives the readable reason.
    EXPECT_EQ(script.Met()[1].title, u"VarnelManager"_s) << drop.what;
    EXPECT_EQ(script.Met()[1].text, drop.message) << drop.what;
    EXPECT_EQ(window->StatusText(), drop.status) << drop.what;
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << drop.what;
  }
  // The window is still open after both errors.
  EXPECT_TRUE(window->isVisible());
  // Only the first drop reached the device, with its single GET.
  EXPECT_EQ(sim.HttpRequests().size(), 1u) << "the empty configuration sent nothing";
  // The window is destroyed before Kept is read, so anything it writes on close is included; the
  // failed read left Kept as it was.
  window.reset();
  EXPECT_EQ(ReadFile("Kept.Configuration"), "Device=1\r\nA=1\r\n");
}

// A device whose address could carry credentials is never contacted; the
// user is sent to Edit Details.
TEST(DeviceTransfer, DeviceWithoutAUsableAddressPointsToEditDetails) {
  WorkFolder folder;
  SimRunner sim({"--listen", "127.0.8.3:0"});
  // The address carries a user and password before the host, which makes it unusable.
  WriteFile("Sim.Device", "[Device]\r\nIP=admin:secret@" + sim.HostPort() + "\r\n");
  WriteFile("Kept.Configuration", "Device=1\r\nA=1\r\n");
  WriteFile("Kept.Configuration.Ini", "[Location]\r\nX=150\r\nY=150\r\n");
  WriteFile("VarnelConfig.Ini", "[DEFAULT]\r\nMOVE_MODE=0\r\n");
  auto window = OpenMainWindow();
  ModalDialogDriver script({PressButton(QMessageBox::Yes), PressButton(QMessageBox::Ok)});
  DragWithMouse(IconNamed(window->configurationPanel, "Kept"), QPoint(10, 10), IconNamed(window->devicePanel, "Sim"),
                QPoint(10, 10));
  ASSERT_EQ(script.Met().size(), 2u);
  EXPECT_EQ(script.Met()[1].title, u"Error"_s);
  EXPECT_EQ(script.Met()[1].text,
            u"Unable to save configuration \"Kept\" to Varnel \"Sim\"\r\nVarnel \"Sim\" has no usable address. "
            "Set its address with Edit Details (right click on its icon)."_s);
  EXPECT_EQ(window->StatusText(), u"Configuration \"Kept\" not copied to Varnel \"Sim\""_s);
  // Not one request reached the simulator.
  EXPECT_TRUE(sim.HttpRequests().empty());
}

// A device that accepts the connection and never answers: the window keeps
// answering while it waits, takes no input but the way out, and the way out
// leaves the configuration and the device as a failed transfer does.
TEST(DeviceTransfer, HangingDeviceIsLeftWithEscapeCancelOrTheCloseBox) {
  WorkFolder folder;
  // With the hang fault, the simulator accepts connections and never replies.
  SimRunner sim({"--listen", "127.0.8.4:0", "--fault", "hang"});
  WriteFile("Sim.Device", "[Device]\r\nIP=" + sim.HostPort() + "\r\n");
  WriteFile("Sim.Device.Ini", "[Location]\r\nX=20\r\nY=20\r\n");
  const std::string stored = "Device=1\r\nA=1\r\n";
  WriteFile("Kept.Configuration", stored);
  WriteFile("Kept.Configuration.Ini", "[Location]\r\nX=20\r\nY=20\r\n");
  WriteFile("VarnelConfig.Ini", "[DEFAULT]\r\nMOVE_MODE=0\r\n");
  // One case per way out: the action that stops the transfer, its direction, the expected question
  // and status, and whether the window stays open.
  struct Case {
    const char* what;
    bool toDevice;
    std::function<void(MainWindow&)> stop;
    QString question;
    QString status;
    bool windowStays;
  };
  const Case cases[] = {
      {"Escape during a copy", false,
       [](MainWindow& window) { QTest::keyClick(window.configurationPanel, Qt::Key_Escape); },
       u"Are you sure you want to overwrite your Varnel \"Kept\" configuration"_s,
       u"Varnel \"Sim\" not copied to configuration \"Kept\": cancelled"_s, true},
      {"Cancel during a write", true,
       [](MainWindow& window) { QTest::mouseClick(window.transferProgress->cancelButton, Qt::LeftButton); },
       u"Are you sure you want to overwrite your Varnel \"Sim\" configuration with configuration \"Kept\""_s,
       u"Configuration \"Kept\" not copied to Varnel \"Sim\": cancelled after 3 bytes had been sent; the device may "
       "have taken some of the settings"_s,
       true},
      {"the close box during a copy", false, [](MainWindow& window) { window.close(); },
       u"Are you sure you want to overwrite your Varnel \"Kept\" configuration"_s,
       u"Varnel \"Sim\" not copied to configuration \"Kept\": cancelled"_s, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Requests the simulator had already seen; a higher count shows the current transfer has
    // reached it.
    const size_t requestsBefore = sim.HttpRequests().size();
    auto window = OpenMainWindow();
    window->SetTimeouts({2000, 60000});  // far longer than the test waits
    EntryIcon* configuration = IconNamed(window->configurationPanel, "Kept");
    EntryIcon* device = IconNamed(window->devicePanel, "Sim");
    ASSERT_TRUE(configuration && device);

    int ticksWhileWaiting = 0;
    bool stopped = false;
    bool modeClickTaken = false;
    QString progressShown;
    // The timer fires while the drag is still inside the transfer, so its ticks prove the event
    // loop keeps running during the wait.
    QTimer watcher;
    watcher.setInterval(20);
    // Acts once, after the transfer is running, has reached the device and has lasted at least 10
    // ticks (about 200 ms at 20 ms each). It then records the progress text, tries the mode button
    // and takes the case's way out.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
      if (stopped || !window->transferProgress->Running()) return;
      ++ticksWhileWaiting;
      if (sim.HttpRequests().size() == requestsBefore) return;  // not at the device yet
      if (ticksWhileWaiting < 10) return;
      progressShown = window->transferProgress->progressLabel->text();
      QTest::mouseClick(window->modeButton, Qt::LeftButton);
      // Stays false when the mode click is held back during the transfer.
      modeClickTaken = window->MoveMode();
      stopped = true;
      c.stop(*window);
    });
    watcher.start();
    ModalDialogDriver script({PressButton(QMessageBox::Yes)});
    // The drag returns only after the transfer has ended through the watcher's way out.
    if (c.toDevice)
      DragWithMouse(configuration, QPoint(10, 10), device, QPoint(10, 10));
    else
      DragWithMouse(device, QPoint(10, 10), configuration, QPoint(10, 10));
    watcher.stop();
    QTest::qWait(50);  // a close waits for the transfer's end

    // A cancel shows no error box, so only the confirmation was met.
    ASSERT_EQ(script.Met().size(), 1u) << "no error box after a cancel";
    EXPECT_EQ(script.Met()[0].text, c.question);
    EXPECT_TRUE(stopped);
    EXPECT_GE(ticksWhileWaiting, 10) << "the window's timers ran while it waited";
    // The progress text shows either the seconds waited or the bytes sent; the write case stops
    // after 3 bytes.
    EXPECT_TRUE(progressShown.endsWith(u" s"_s) || progressShown.contains(u" bytes "_s)) << progressShown.toStdString();
    EXPECT_FALSE(modeClickTaken) << "a click on the mode button during the transfer is held back";
    EXPECT_EQ(window->StatusText(), c.status);
    EXPECT_FALSE(window->transferProgress->cancelButton->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(configuration->Changed());
    // Only the close box ends the window; Escape and Cancel leave it open.
    EXPECT_EQ(window->isVisible(), c.windowStays);
    // Every way out leaves the stored configuration exactly as it was before the drop.
    EXPECT_EQ(ReadFile("Kept.Configuration"), stored);
  }
}

}  // namespace
