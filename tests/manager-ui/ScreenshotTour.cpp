// Shows the manager's windows one after the other on the current display
// and saves a picture of each: the main window in both modes, the four
// dialogs and the compare dialog. Run by scripts/screenshot-manager under Xvfb, in a folder that
// already holds a few entries.
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <cstdio>
#include <memory>

#include "AboutBox.h"
#include "CompareDialog.h"
#include "ConfigurationDetailsDialog.h"
#include "DeviceDetailsDialog.h"
#include "GradientButton.h"
#include "GradientPanel.h"
#include "HelpDialog.h"
#include "MainWindow.h"
#include "SettingsComparison.h"
#include "VarnelApplication.h"
#include "VarnelSettings.h"

namespace {

bool Save(QWidget* window, const QString& file) {
  window->raise();
  window->activateWindow();
  QTest::qWait(400);
  const QRect frame = window->frameGeometry();
  const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, frame.x(), frame.y(), frame.width(),
                                                                    frame.height());
  const bool saved = shot.save(file);
  std::printf("%s %s (%dx%d)\n", saved ? "saved" : "FAILED", qPrintable(file), shot.width(), shot.height());
  return saved;
}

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
    const auto bar = text.find('|');
    setting->value = text.substr(0, bar);
    if (bar != std::string::npos) {
      setting->options = std::make_unique<OptionList>();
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
  const VarnelSettings stored = ExampleSettings({{"P47", "sip.example.net"}, {"P40", "5060"}, {"P35", "2001"},
                                                 {"P3", "Front Desk"}, {"P8", "1"},
                                                 {"P57", "PCMU|PCMU=0|PCMA=8|G.729=18"},
                                                 {"P73", "RFC2833|In audio=0|RFC2833=1|SIP INFO=2"}, {"P90", "2"}});
  const VarnelSettings live = ExampleSettings({{"P47", "sip2.example.net"}, {"P40", "5060"}, {"P35", "2001"},
                                               {"P3", "Lobby Phone"}, {"P8", "1"},
                                               {"P57", "PCMA|PCMU=0|PCMA=8|G.729=18"},
                                               {"P73", "RFC2833|In audio=0|RFC2833=1|SIP INFO=2"}, {"P91", "0"}});
  CompareDialog dialog(parent);
  dialog.ShowComparison("configuration \"Office\"", "Varnel \"Front Desk\" (10.0.1.1:123)",
                        SettingsComparison(stored, live));
  return ShowAndSave(&dialog, file);
}

}  // namespace

int main(int argc, char** argv) {
  VarnelApplication application(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: manager_screenshot_tour DEMO_FOLDER OUTPUT_FOLDER\n");
    return 2;
  }
  const QString output = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
  QDir::setCurrent(QString::fromLocal8Bit(argv[1]));
  auto window = std::make_unique<MainWindow>();
  window->show();
  if (!QTest::qWaitForWindowExposed(window.get())) return 1;
  window->SetStatusText("Varnel \"Front Desk\" copied to configuration \"Office\"");
  bool ok = true;
  if (!window->MoveMode()) window->ToggleMode();
  ok &= Save(window.get(), output + "/manager-moving.png");
  window->ToggleMode();
  ok &= Save(window.get(), output + "/manager-dragging.png");
  window->ToggleMode();  // leave the demo folder in Moving mode

  window->ConfigurationDetails().nameEdit->setText("Office");
  ok &= ShowAndSave(&window->ConfigurationDetails(), output + "/dialog-configuration-details.png");
  window->DeviceDetails().nameEdit->setText("Front Desk");
  window->DeviceDetails().addressEdit->setText("10.0.1.1:123");
  ok &= ShowAndSave(&window->DeviceDetails(), output + "/dialog-device-details.png");
  ok &= ShowAndSave(&window->Help(), output + "/dialog-contents.png");
  ok &= ShowAndSave(&window->About(), output + "/dialog-about.png");
  ok &= SaveCompareDialog(window.get(), output + "/dialog-compare.png");
  return ok ? 0 : 1;
}
