// Shows the manager's windows one after the other on the current display
// and saves a picture of each: the main window in both modes, the four
// dialogs and the compare dialog, the keyboard focus, an icon's menu and a
// transfer in progress with its Cancel button. Run by scripts/screenshot-manager under Xvfb, in a folder that
// already holds a few entries.
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "AboutBox.h"
#include "CompareDialog.h"
#include "ConfigurationDetailsDialog.h"
#include "DeviceDetailsDialog.h"
#include "GradientButton.h"
#include "GradientPanel.h"
#include "HelpDialog.h"
#include "IconNamed.h"
#include "MainWindow.h"
#include "SettingsComparison.h"
#include "TransferControl.h"
#include "TransferProgress.h"
#include "VarnelApplication.h"
#include "VarnelSettings.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Raises and activates the window, then waits 400 ms so it is painted and in front before its
// frame rectangle, decorations included, is grabbed from the primary screen. A line reporting
// "saved" or "FAILED" and the picture size is printed for the calling script.
bool Save(QWidget* window, const QString& file) {
  window->raise();
  window->activateWindow();
  QTest::qWait(400);
  const QRect frame = window->frameGeometry();
  // Window id 0 grabs from the whole screen, so the frame coordinates select the area, and
  // anything stacked above the window would also appear in the picture.
  const QPixmap shot =
      QGuiApplication::primaryScreen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
  const bool saved = shot.save(file);
  std::printf("%s %s (%dx%d)\n", saved ? "saved" : "FAILED", qPrintable(file), shot.width(), shot.height());
  return saved;
}

// The dialog is hidden again after the picture so it does not cover the window in the next shot.
bool ShowAndSave(QDialog* dialog, const QString& file) {
  dialog->show();
  const bool saved = Save(dialog, file);
  dialog->hide();
  return saved;
}

// Settings as a page gives them: "name=value", or "name=text|text=value|..."
// for a drop-down.
VarnelSettings ExampleSettings(std::initializer_list<std::pair<const char*, const char*>> lines) {
  VarnelSettings settings;
  settings.deviceKind = DeviceKind::Kiv800;
  for (const auto& [name, value] : lines) {
    auto setting = std::make_unique<Setting>();
    setting->name = name;
    std::string text = value;
    // Without a bar, find returns npos and substr(0, npos) keeps the whole text as the value. For
    // example, "PCMU|PCMU=0|PCMA=8|G.729=18" has its bar at index 4, so the value is "PCMU".
    const auto bar = text.find('|');
    setting->value = text.substr(0, bar);
    if (bar != std::string::npos) {
      setting->options = std::make_unique<OptionList>();
      // Each pass takes the text between this bar and the next one. In the example, bars at 4, 11
      // and 18 yield "PCMU=0" and "PCMA=8", and the last piece runs to the end, "G.729=18".
      for (std::size_t at = bar; at != std::string::npos;) {
        const auto next = text.find('|', at + 1);
        setting->options->Add(text.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
        at = next;
      }
    }
    settings.settingsList.Add(name, std::move(setting));
  }
  return settings;
}

bool SaveCompareDialog(QWidget* parent, const QString& file) {
  // P40, P35, P8 and P73 are equal in both sets. P47, P3 and P57 have different values, and each
  // set holds one setting, P90 or P91, that the other lacks, so the dialog has equal, changed and
  // one-sided rows to show.
  const VarnelSettings stored = ExampleSettings({{"P47", "sip.example.net"},
                                                 {"P40", "5060"},
                                                 {"P35", "2001"},
                                                 {"P3", "Front Desk"},
                                                 {"P8", "1"},
                                                 {"P57", "PCMU|PCMU=0|PCMA=8|G.729=18"},
                                                 {"P73", "RFC2833|In audio=0|RFC2833=1|SIP INFO=2"},
                                                 {"P90", "2"}});
  const VarnelSettings live = ExampleSettings({{"P47", "sip2.example.net"},
                                               {"P40", "5060"},
                                               {"P35", "2001"},
                                               {"P3", "Lobby Phone"},
                                               {"P8", "1"},
                                               {"P57", "PCMA|PCMU=0|PCMA=8|G.729=18"},
                                               {"P73", "RFC2833|In audio=0|RFC2833=1|SIP INFO=2"},
                                               {"P91", "0"}});
  CompareDialog dialog(parent);
  dialog.ShowComparison("configuration \"Office\"", "Varnel \"Front Desk\" (10.0.1.1:123)",
                        SettingsComparison(stored, live));
  return ShowAndSave(&dialog, file);
}

// The focus frame on an icon reached with Tab, then that icon's menu opened
// from the keyboard.
bool SaveKeyboardStates(MainWindow& window, const QString& output) {
  EntryIcon* office = IconNamed(window.configurationPanel, "Office");
  if (!office) return false;
  window.activateWindow();
  // Focus is given with the Tab reason, as keyboard navigation would give it, so the picture shows
  // keyboard focus.
  office->setFocus(Qt::TabFocusReason);
  bool ok = Save(&window, output + u"/manager-keyboard-focus.png"_s);
  QMenu* menu = office->ContextMenu();
  menu->popup(office->mapToGlobal(office->rect().center()));
  // The union of the window and the menu frames is grabbed so that a menu reaching past the
  // window's edge still appears whole in the picture.
  const QRect both = window.frameGeometry().united(menu->frameGeometry());
  QTest::qWait(400);
  const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, both.x(), both.y(), both.width(), both.height());
  const QString file = output + u"/manager-context-menu.png"_s;
  const bool saved = shot.save(file);
  std::printf("%s %s (%dx%d)\n", saved ? "saved" : "FAILED", qPrintable(file), shot.width(), shot.height());
  // The menu is closed so it does not appear in the transfer picture that follows.
  menu->hide();
  return ok && saved;
}

// A copy from a device that does not answer: the exchange waits until the
// picture is taken, then the tour presses Cancel.
bool SaveTransferInProgress(MainWindow& window, const QString& output) {
  window.SetStatusText("Copying Varnel \"Front Desk\" to configuration \"Office\"");
  bool saved = false;
  // The timer is set before the exchange starts. It fires 2.4 s later, while the exchange is still
  // waiting, takes the picture and then presses Cancel. saved is captured by reference and read
  // after RunExchange returns.
  QTimer::singleShot(2400, &window, [&] {
    saved = Save(&window, output + u"/manager-transfer.png"_s);
    window.transferProgress->cancelButton->click();
  });
  TransferControl control;
  window.RunExchange(
      [&control] {
        // The work polls the control every 50 ms, and 600 polls cap it at 30 s, so the tour still
        // ends if the cancel request never arrives.
        for (int waited = 0; waited < 600 && !control.CancelRequested(); ++waited)
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
      },
      control);
  // Puts the status bar into the state that follows the cancelled copy.
  window.SetStatusText("Varnel \"Front Desk\" not copied to configuration \"Office\": cancelled");
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  VarnelApplication application(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: manager_screenshot_tour DEMO_FOLDER OUTPUT_FOLDER\n");
    return 2;
  }
  // The output path is made absolute before the working directory changes, so a relative
  // OUTPUT_FOLDER is resolved against the folder the tour was started in.
  const QString output = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
  QDir::setCurrent(QString::fromLocal8Bit(argv[1]));
  auto window = std::make_unique<MainWindow>();
  window->show();
  // If the window is never exposed, no picture can be taken, and the tour exits with 1.
  if (!QTest::qWaitForWindowExposed(window.get())) return 1;
  window->SetStatusText("Varnel \"Front Desk\" copied to configuration \"Office\"");
  // The results are combined with &=, so every picture is still attempted after an earlier one
  // fails. The exit code is 1 if any of them failed.
  bool ok = true;
  // Moving mode is forced first so the first picture is of Moving mode. The second picture is of
  // the other mode, and the third toggle restores Moving mode.
  if (!window->MoveMode()) window->ToggleMode();
  ok &= Save(window.get(), output + u"/manager-moving.png"_s);
  window->ToggleMode();
  ok &= Save(window.get(), output + u"/manager-dragging.png"_s);
  window->ToggleMode();  // leave the demo folder in Moving mode

  // The name fields are filled in so the dialog pictures show example entries instead of empty
  // fields.
  window->ConfigurationDetails().nameEdit->setText(u"Office"_s);
  ok &= ShowAndSave(&window->ConfigurationDetails(), output + u"/dialog-configuration-details.png"_s);
  window->DeviceDetails().nameEdit->setText(u"Front Desk"_s);
  window->DeviceDetails().addressEdit->setText(u"10.0.1.1:123"_s);
  ok &= ShowAndSave(&window->DeviceDetails(), output + u"/dialog-device-details.png"_s);
  ok &= ShowAndSave(&window->Help(), output + u"/dialog-contents.png"_s);
  ok &= ShowAndSave(&window->About(), output + u"/dialog-about.png"_s);
  ok &= SaveCompareDialog(window.get(), output + u"/dialog-compare.png"_s);
  ok &= SaveKeyboardStates(*window, output);
  ok &= SaveTransferInProgress(*window, output);
  return ok ? 0 : 1;
}
