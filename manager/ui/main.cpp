// VarnelManager: keeps copies of the settings of Varnel KIV voice adapters.
// Every file it reads or writes lies in the working directory.
#include <QObject>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "FolderLock.h"
#include "MainWindow.h"
#include "TerminationSignals.h"
#include "VarnelApplication.h"
#include "VarnelError.h"
#include "WholeFile.h"

namespace {

std::string WorkingFolder() {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::current_path(error);
  return error ? std::string(".") : folder.string();
}

// Said on the terminal as well, for a start from a script.
void Refuse(const std::string& message) {
  std::fprintf(stderr, "VarnelManager: %s\n", message.c_str());
  ShowApplicationError(message);
}

}  // namespace

int main(int argc, char** argv) {
  VarnelApplication application(argc, argv);
  // From here on a logout, kill or Ctrl+C ends the program as the close box
  // does, so that what the user changed is written.
  TerminationSignals termination;
  std::unique_ptr<MainWindow> window;
  QObject::connect(&termination, &TerminationSignals::Arrived, [&window] { CloseWindowAndItsDialogs(window.get()); });

  // A second manager on the same folder would overwrite this one's changes.
  FolderLock lock(WorkingFolder(), "VarnelManager");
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
