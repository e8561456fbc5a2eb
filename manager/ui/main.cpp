// VarnelManager: keeps copies of the settings of Varnel KIV voice adapters.
// Every file it reads or writes lies in its working folder: the current
// folder, the one --folder names, or the default folder (--default-folder).
#include <QIcon>
#include <QObject>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "FolderLock.h"
#include "MainWindow.h"
#include "ManagerCommandLine.h"
#include "TerminationSignals.h"
#include "VarnelApplication.h"
#include "VarnelError.h"
#include "WholeFile.h"
#include "WorkingFolder.h"

namespace {

std::string CurrentFolder() {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::current_path(error);
  return error ? std::string(".") : folder.string();
}

// Said on the terminal as well, for a start from a script.
void Refuse(const std::string& message) {
  std::fprintf(stderr, "VarnelManager: %s\n", message.c_str());
  ShowApplicationError(message);
}

// Whether the toolkit has a window system to start on. An explicit platform
// (QT_QPA_PLATFORM or -platform) is trusted; a failure to start it is caught
// by the message handler below.
bool HasDisplay(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "-platform" || argument == "--platform") return true;
  }
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') return true;
  }
  return false;
}

const char kNoDisplay[] =
    "VarnelManager: cannot open its window: there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
    "Start it from a desktop session, or on a virtual display (xvfb-run VarnelManager); `varnel` works\n"
    "without one. VarnelManager --help lists the options.\n";

// The toolkit ends the process when no window system plugin can start (a
// display that does not answer, say); this says why in plain words first.
QtMessageHandler toolkitHandler = nullptr;
void TellWhyTheWindowCannotOpen(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (toolkitHandler) toolkitHandler(type, context, message);
  if (type != QtFatalMsg) return;
  const char* display = std::getenv("DISPLAY");
  std::fprintf(stderr, "VarnelManager: cannot open its window on the display %s: the window system does not answer.\n",
               display ? display : "(none)");
  std::_Exit(1);
}

// Enters the folder the command line names; the problem, when it cannot.
std::optional<std::string> EnterFolder(const ManagerCommandLine& commandLine) {
  try {
    if (commandLine.Folder().empty())
      WorkingFolder::CheckWritable(CurrentFolder());
    else
      WorkingFolder::Enter(commandLine.Folder(), commandLine.MakeFolder());
  } catch (const VarnelError& error) {
    return std::string(error.what());
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  ManagerCommandLine commandLine(argc, argv);
  switch (commandLine.WhatToDo()) {
    case ManagerCommandLine::Action::ShowHelp:
      std::fputs(ManagerCommandLine::HelpText(WorkingFolder::DefaultPath()).c_str(), stdout);
      return 0;
    case ManagerCommandLine::Action::ShowVersion:
      std::fputs(ManagerCommandLine::VersionText().c_str(), stdout);
      return 0;
    case ManagerCommandLine::Action::Refuse:
      std::fprintf(stderr, "VarnelManager: %s; VarnelManager --help lists the options.\n",
                   commandLine.Problem().c_str());
      return 2;
    case ManagerCommandLine::Action::RunWindow:
      break;
  }
  const std::optional<std::string> folderProblem = EnterFolder(commandLine);
  if (!HasDisplay(commandLine.ToolkitArgc(), commandLine.ToolkitArgv())) {
    if (folderProblem) std::fprintf(stderr, "VarnelManager: %s\n", folderProblem->c_str());
    std::fputs(kNoDisplay, stderr);
    return 1;
  }
  toolkitHandler = qInstallMessageHandler(TellWhyTheWindowCannotOpen);
  VarnelApplication application(commandLine.ToolkitArgc(), commandLine.ToolkitArgv());
  qInstallMessageHandler(toolkitHandler);
  if (application.arguments().size() > 1) {
    std::fprintf(stderr, "VarnelManager: unknown option %s; VarnelManager --help lists the options.\n",
                 application.arguments().at(1).toLocal8Bit().constData());
    return 2;
  }
  if (folderProblem) {
    Refuse(*folderProblem);
    return 1;
  }
  // From here on a logout, kill or Ctrl+C ends the program as the close box
  // does, so that what the user changed is written.
  TerminationSignals termination;
  std::unique_ptr<MainWindow> window;
  QObject::connect(&termination, &TerminationSignals::Arrived, [&window] { CloseWindowAndItsDialogs(window.get()); });

  // A second manager on the same folder would overwrite this one's changes.
  FolderLock lock(CurrentFolder(), "VarnelManager");
  try {
    if (!lock.TryLock()) {
      Refuse(lock.InUseMessage());
      return 1;
    }
  } catch (const VarnelError& error) {
    Refuse(error.what());
    return 1;
  }
  // Holding the lock, no save of ours is under way here: a temporary file
  // whose writer is gone is what a killed save left behind.
  RemoveStaleTemporaryFiles(".");

  window = std::make_unique<MainWindow>();
  int result = 0;
  if (!termination.Received()) {
    window->show();
    result = application.exec();
  }
  // Destroying the window makes every changed icon write its files.
  window.reset();
  return result;
}
