// VarnelManager's start, up to the first paint of its window: takes the
// folder's lock, opens the window on the current folder as the program does,
// and ends the process at once when the first paint is done. Timed from
// outside, as a whole process; the window's teardown is not part of it.
//
//   manager-first-paint      (in the folder to open; QT_QPA_PLATFORM=offscreen)
#include <unistd.h>

#include <QEvent>
#include <QTimer>
#include <cstdio>
#include <filesystem>

#include "FolderLock.h"
#include "MainWindow.h"
#include "VarnelApplication.h"
#include "WholeFile.h"

namespace {

// Every widget of the window paints in one pass; the process ends once that
// pass is over.
class FirstPaintWatch final : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      QTimer::singleShot(0, [] {
        std::fflush(stdout);
        _exit(0);
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool seen_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  VarnelApplication application(argc, argv);
  FolderLock lock(std::filesystem::current_path().string(), "VarnelManager");
  if (!lock.TryLock()) {
    std::fprintf(stderr, "manager-first-paint: the folder is in use\n");
    return 1;
  }
  RemoveStaleTemporaryFiles(".");
  FirstPaintWatch watch;
  application.installEventFilter(&watch);
  MainWindow window;
  window.show();
  return application.exec();
}
