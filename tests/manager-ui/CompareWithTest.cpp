// "Compare with…" on an icon against the simulated device and the history,
// and a configuration written by varnel next to one a drop writes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <chrono>

#include "CompareDialog.h"
#include "DeviceHttp.h"
#include "GradientPanel.h"
#include "IconNamed.h"
#include "MainWindow.h"
#include "ManagerTestSupport.h"
#include "RunProgram.h"
#include "SimRunner.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Fires the icon's context-menu action whose objectName is compareAction; the modals it opens are
// answered by whatever ModalDialogDriver is active. Records a failure if no such action exists.
void TriggerCompare(EntryIcon* icon) {
  for (QAction* action : icon->ContextMenu()->actions())
    if (action->objectName() == QStringLiteral("compareAction")) return action->trigger();
  ADD_FAILURE() << "no Compare action";
}

// Picks the item of a "Compare with" list; records what it offered.
ModalDialogDriver::Act PickItem(const QString& item, QStringList& offered) {
  // offered is captured by reference, so the caller's list must outlive the driver. A modal that
  // is not a QInputDialog is closed unanswered.
  return [item, &offered](QWidget* modal) {
    auto* dialog = qobject_cast<QInputDialog*>(modal);
    if (!dialog) return modal->close(), void();
    offered = dialog->comboBoxItems();
    dialog->setTextValue(item);
    dialog->accept();
  };
}

// The marked rows of a compare dialog, "name: left | right", and its headers.
ModalDialogDriver::Act ReadComparison(std::vector<std::string>& marked, QStringList& headers, int& rows) {
  // Reads every column header and, for each row the dialog marks, joins its three cells; reject
  // then closes the dialog.
  return [&marked, &headers, &rows](QWidget* modal) {
    auto* dialog = qobject_cast<CompareDialog*>(modal);
    if (!dialog) return modal->close(), void();
    QTableWidget* table = dialog->table;
    rows = table->rowCount();
    for (int column = 0; column < table->columnCount(); ++column)
      headers << table->horizontalHeaderItem(column)->text();
    for (int row = 0; row < rows; ++row)
      if (dialog->RowMarked(row))
        marked.push_back((table->item(row, 0)->text() + u": "_s + table->item(row, 1)->text() + u" | "_s +
                          table->item(row, 2)->text())
                             .toStdString());
    dialog->reject();
  };
}

// A kiv800 simulator, a device file pointing at it, Copy holding only its kind line, and a second
// configuration Other. The device is then copied into Copy, which keeps Copy's earlier file as a
// version.
TEST(CompareWith, AConfigurationAgainstItsDeviceAndItsOlderVersion) {
  WorkFolder folder;
  SimRunner sim({"--listen", "127.0.8.30:0", "--kind", "kiv800"});
  WriteFile("Sim.Device", "[Device]\r\nIP=" + sim.HostPort() + "\r\n");
  WriteFile("Sim.Device.Ini", "[Location]\r\nX=20\r\nY=20\r\n");
  WriteFile("Copy.Configuration.Ini", "[Location]\r\nX=20\r\nY=20\r\n");
  WriteFile("Other.Configuration", "Device=1\r\nP47=sip.example.net\r\n");
  WriteFile("Other.Configuration.Ini", "[Location]\r\nX=20\r\nY=120\r\n");
  WriteFile("VarnelConfig.Ini", "[DEFAULT]\r\nMOVE_MODE=0\r\n");
  WriteFile("Copy.Configuration", "Device=1\r\n");
  auto window = OpenMainWindow();
  window->SetTimeouts({2000, 5000});
  EntryIcon* copy = IconNamed(window->configurationPanel, "Copy");
  ASSERT_NE(copy, nullptr);
  {
    // The drop replaces an existing configuration, so the overwrite question is answered Yes.
    ModalDialogDriver confirm({PressButton(QMessageBox::Yes)});
    DragWithMouse(IconNamed(window->devicePanel, "Sim"), QPoint(10, 10), copy, QPoint(10, 10));
  }
  ASSERT_EQ(window->StatusText(), u"Varnel \"Sim\" copied to configuration \"Copy\""_s);
  // After the copy, two settings are changed on the device by a direct post, so Copy and the
  // device now differ in exactly P47 and P57. P57=8 shows as PCMA against Copy's PCMU.
  MakeDeviceHttp(TransferTimeouts{2000, 5000})->Post(sim.Url("/admin/avarnel.kiv"), "P47=sip2.example.net&P57=8");

  QStringList offered;
  std::vector<std::string> marked;
  QStringList headers;
  int rows = 0;
  {
    // Two modals come in order: the Compare with list, where the device is picked, then the
    // comparison table, which is read and dismissed.
    ModalDialogDriver script(
        {PickItem(QStringLiteral("Varnel \"Sim\""), offered), ReadComparison(marked, headers, rows)});
    TriggerCompare(copy);
    // Both scripted steps must have been used, so each modal appeared.
    EXPECT_EQ(script.StepsLeft(), 0u);
  }
  // The kept version: the file the drop replaced.
  ASSERT_EQ(offered.size(), 3);
  EXPECT_EQ(offered[0], QStringLiteral("Varnel \"Sim\""));
  EXPECT_EQ(offered[1], QStringLiteral("configuration \"Other\""));
  // The version's label carries a timestamp that varies, so only its start and end are checked.
  EXPECT_TRUE(offered[2].startsWith(QStringLiteral("version 20"))) << offered[2].toStdString();
  EXPECT_TRUE(offered[2].endsWith(QStringLiteral(" of \"Copy\""))) << offered[2].toStdString();
  EXPECT_EQ(headers, (QStringList{QStringLiteral("Setting"), QStringLiteral("configuration \"Copy\""),
                                  QStringLiteral("Varnel \"Sim\"")}));
  EXPECT_EQ(rows, 12) << "the kind and the 11 settings of the page";
  EXPECT_EQ(marked, (std::vector<std::string>{"P47: sip.example.net | sip2.example.net", "P57: PCMU | PCMA"}));

  marked.clear();
  headers.clear();
  {
    // offered[2] is the kept older version, which held only the kind line. Comparing against it
    // marks every setting the current file has and the old one lacks.
    ModalDialogDriver script({PickItem(offered[2], offered), ReadComparison(marked, headers, rows)});
    TriggerCompare(copy);
  }
  EXPECT_EQ(marked.size(), 11u) << "the old file held only the kind";
  EXPECT_EQ(marked.front(), "P2:  | (not there)");
}

// Runs varnel of this build; its exit status.
int RunVarnel(const std::vector<std::string>& args) {
  // VARNEL_PROGRAM is a macro naming the command-line program; the 60 s bound makes a hung run end
  // the test with -1 instead of stalling it.
  std::vector<std::string> argv{VARNEL_PROGRAM};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv, std::chrono::seconds(60)).exitCode;
}

// The GUI drop and the command-line backup copy the same qb4 simulator into two separate Copy
// files, which must match byte for byte.
TEST(CompareWith, VarnelWritesTheSameBytesAsADrop) {
  WorkFolder folder;
  SimRunner sim({"--listen", "127.0.8.31:0", "--kind", "qb4"});
  WriteFile("Sim.Device", "[Device]\r\nIP=" + sim.HostPort() + "\r\n");
  WriteFile("Sim.Device.Ini", "[Location]\r\nX=20\r\nY=20\r\n");
  WriteFile("Copy.Configuration", "");
  WriteFile("Copy.Configuration.Ini", "[Location]\r\nX=20\r\nY=20\r\n");
  WriteFile("VarnelConfig.Ini", "[DEFAULT]\r\nMOVE_MODE=0\r\n");
  {
    // The window lives in its own scope, so it is destroyed before the command line runs.
    auto window = OpenMainWindow();
    window->SetTimeouts({2000, 5000});
    ModalDialogDriver confirm({PressButton(QMessageBox::Yes)});
    DragWithMouse(IconNamed(window->devicePanel, "Sim"), QPoint(10, 10), IconNamed(window->configurationPanel, "Copy"),
                  QPoint(10, 10));
    ASSERT_EQ(window->StatusText(), u"Varnel \"Sim\" copied to configuration \"Copy\""_s);
  }
  // The command line works in its own cli folder with its own device file, so its
  // Copy.Configuration is written beside the drop's without replacing it.
  ASSERT_EQ(::mkdir("cli", 0700), 0);
  WriteFile("cli/Sim.Device", "[Device]\r\nIP=" + sim.HostPort() + "\r\n");
  ASSERT_EQ(RunVarnel({"backup", "--folder", folder.Path() + "/cli", "Sim", "Copy"}), 0);
  const std::string dropped = ReadFile("Copy.Configuration");
  // rfind with position 0 checks that the file starts with the kind line, Device=2 for this kind.
  EXPECT_EQ(dropped.rfind("Device=2\r\n", 0), 0u) << dropped;
  EXPECT_EQ(ReadFile("cli/Copy.Configuration"), dropped);
}

}  // namespace
