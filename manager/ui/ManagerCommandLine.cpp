/*
 * Parses VarnelManager's arguments once, in the constructor, into an action, a working folder and
 * the argument list left for the toolkit. Read walks argv from left to right. Help and version
 * stop it at once. The folder options set the folder and say whether it is to be made. Every other
 * argument is kept for the toolkit, after the program's name. HelpText and VersionText only build
 * the texts printed for the matching actions.
 */
#include "ManagerCommandLine.h"

#include <cstring>
#include <string_view>

#include "WorkingFolder.h"

namespace {

constexpr std::string_view kFolderOption = "--folder";

}  // namespace

ManagerCommandLine::ManagerCommandLine(int argc, char** argv) { Read(argc, argv); }

void ManagerCommandLine::Read(int argc, char** argv) {
  // The program's name always comes first, so the toolkit sees an argv shaped like the real one.
  toolkitArgv_.push_back(argv[0]);
  bool folderGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // Help and version end the reading at once, so any later argument, even a bad one, is never
    // looked at.
    if (argument == "--help" || argument == "-h") {
      action_ = Action::ShowHelp;
      return;
    }
    if (argument == "--version") {
      action_ = Action::ShowVersion;
      return;
    }
    if (argument == kFolderOption || argument.starts_with("--folder=")) {
      // A bare --folder as the last argument has no value to take. The joined form "--folder="
      // instead reaches the empty-folder check below.
      if (argument == kFolderOption && i + 1 == argc) {
        action_ = Action::Refuse;
        problem_ = "--folder needs a folder";
        return;
      }
      // The bare form takes the next argument and skips it. The joined form drops "--folder" and
      // the '='. For example, "--folder=/tmp/x" gives "/tmp/x". When several folder options are
      // given, the last one wins.
      folder_ =
          argument == kFolderOption ? std::string(argv[++i]) : std::string(argument.substr(kFolderOption.size() + 1));
      makeFolder_ = false;
      folderGiven = true;
    } else if (argument == "--default-folder") {
      folder_ = WorkingFolder::DefaultPath();
      makeFolder_ = true;
      folderGiven = true;
    } else {
      toolkitArgv_.push_back(argv[i]);  // the toolkit's, or refused once it has taken its own
    }
  }
  // This catches "--folder=" and "--folder" followed by an empty argument.
  if (folderGiven && folder_.empty()) {
    action_ = Action::Refuse;
    problem_ = "--folder needs a folder";
  }
  // The count leaves out the terminating null pushed next, as argc does. ToolkitArgc hands out a
  // reference to it.
  toolkitArgc_ = int(toolkitArgv_.size());
  toolkitArgv_.push_back(nullptr);
}

std::string ManagerCommandLine::HelpText(const std::string& defaultFolder) {
  return "Usage: VarnelManager [--folder DIR | --default-folder]\n"
         "\n"
         "Keeps copies of the settings of Varnel KIV voice adapters: drop a device on a\n"
         "configuration to copy its settings, a configuration on a device to write it back.\n"
         "Every entry is a plain file in the working folder.\n"
         "\n"
         "Options:\n"
         "  --folder DIR        work in DIR (default: the current folder)\n"
         "  --default-folder    work in the default folder, made on first use:\n"
         "                      " +
         (defaultFolder.empty() ? std::string("$XDG_DATA_HOME/varnel or ~/.local/share/varnel") : defaultFolder) +
         "\n"
         "                      (the desktop menu entry starts VarnelManager this way)\n"
         "  --help, -h          this text\n"
         "  --version           the program's version\n"
         "\n"
         "The window needs a display (DISPLAY or WAYLAND_DISPLAY); the Qt options such as\n"
         "-platform NAME are taken as well. Without a display, `varnel` does the same work\n"
         "on the command line.\n";
}

std::string ManagerCommandLine::VersionText() { return "VarnelManager 2.0\n"; }
