/*
 * Records every window call as one line via Record, which appends to events_ and, if set, to the
 * event file. Modal dialogs take scripted answers from the public queues under mutex_. Progress
 * windows keep their open flag, range, position and opening count in per-window maps. Cancel can
 * come two ways. Open checks the opening count against CancelProgressAt. Record checks the prefix
 * from CancelFromAnotherThreadOn and then calls PressCancelFromAnotherThread, which holds the
 * recording thread until ShowUpgradeError sets errorShown_ and signals errorShownChanged_.
 */
#include "ScriptedUi.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <thread>

const char* ScriptedUi::Name(Progress window) {
  switch (window) {
    case Progress::Wait:
      return "Wait";
    case Progress::DownloadWait:
      return "DownloadWait";
    case Progress::UploadProgress:
      return "UploadProgress";
  }
  // Reached only for a value that is none of the three enumerators.
  return "?";
}

void ScriptedUi::CancelProgressAt(Progress window, int occurrence) {
  std::lock_guard<std::mutex> lock(mutex_);
  cancelAt_[window] = occurrence;
}

void ScriptedUi::CancelFromAnotherThreadOn(const std::string& linePrefix) {
  std::lock_guard<std::mutex> lock(mutex_);
  cancelOn_ = linePrefix;
}

void ScriptedUi::SetErrorBoxMs(int ms) {
  std::lock_guard<std::mutex> lock(mutex_);
  errorBoxMs_ = ms;
}

void ScriptedUi::SetEventFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  eventFile_ = path;
}

void ScriptedUi::Record(const std::string& line) {
  bool pressCancel = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(line);
    if (!eventFile_.empty()) {
      // Opening and closing the file for each line leaves nothing buffered in the process, so
      // every line is already on disk if the process ends. Open or write failures are ignored.
      int fd = ::open(eventFile_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      if (fd >= 0) {
        std::string text = line + "\n";
        (void)!::write(fd, text.data(), text.size());
        ::close(fd);
      }
    }
    // rfind(prefix, 0) == 0 is a starts-with test. cancelPressed_ limits the press to the first
    // match. Resetting errorShown_ makes the later wait need an error shown after this press, not
    // an earlier one.
    if (!cancelOn_.empty() && !cancelPressed_ && line.rfind(cancelOn_, 0) == 0) {
      cancelPressed_ = pressCancel = true;
      errorShown_ = false;
    }
  }
  // Called after the lock is released, since both the press thread's Record and the wait need
  // mutex_.
  if (pressCancel) PressCancelFromAnotherThread();
}

void ScriptedUi::PressCancelFromAnotherThread() {
  std::thread([this] {
    Record("cancel");
    UserAbort();
  }).detach();
  std::unique_lock<std::mutex> lock(mutex_);
  // wait_for releases mutex_ while waiting, so the press thread can record. After 10 s without an
  // error box the caller goes on anyway.
  errorShownChanged_.wait_for(lock, std::chrono::seconds(10), [this] { return errorShown_; });
}

std::vector<std::string> ScriptedUi::Events() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return events_;
}

int ScriptedUi::CountEvents(const std::string& prefix) const {
  std::lock_guard<std::mutex> lock(mutex_);
  int count = 0;
  // The bool adds 1 for each line starting with prefix.
  for (const std::string& e : events_) count += e.rfind(prefix, 0) == 0;
  return count;
}

int ScriptedUi::LastPosition(Progress window) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = position_.find(window);
  // -1 when the window was never opened or positioned.
  return it == position_.end() ? -1 : it->second;
}

int ScriptedUi::Range(Progress window) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = range_.find(window);
  return it == range_.end() ? -1 : it->second;
}

bool ScriptedUi::IsOpen(Progress window) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = open_.find(window);
  return it != open_.end() && it->second;
}

// Shared by the warning and confirm dialogs; fallback is returned once their queue is empty.
int ScriptedUi::TakeAnswer(std::deque<int>& answers, int fallback) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (answers.empty()) return fallback;
  int answer = answers.front();
  answers.pop_front();
  return answer;
}

int ScriptedUi::WarningDialog(const std::string&) {
  int answer = TakeAnswer(warningAnswers, 1);
  Record("warning|" + std::to_string(answer));
  return answer;
}

int ScriptedUi::AddressDialog(const AddressPrompt&, const std::function<bool(const AddressEntry&)>& accept) {
  for (;;) {
    std::string text;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!addressEntries.empty()) {
        text = addressEntries.front();
        addressEntries.pop_front();
      }
    }
    // An empty text means Cancel, whether the queue ran out or an empty entry was scripted.
    if (text.empty()) {
      Record("address|cancel");
      return 0;
    }
    if (accept({text, localAddressIndex})) {
      Record("address|" + text);
      return 1;
    }
    Record("address|Invalid IP Address|" + text);
  }
}

std::optional<PasswordEntry> ScriptedUi::PasswordDialog(const PasswordPrompt& prompt) {
  std::pair<std::string, std::string> entry;
  bool have = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!passwordEntries.empty()) {
      entry = passwordEntries.front();
      passwordEntries.pop_front();
      have = true;
    }
  }
  // No pair left is Cancel: it is recorded, then UserAbort() runs.
  if (!have) {
    Record("password|cancel");
    UserAbort();
  }
  // the password itself is never recorded
  Record(std::string("password|") + (prompt.refused ? "refused|" : "") + entry.first);
  return PasswordEntry{entry.first, entry.second};
}

int ScriptedUi::ConfirmDialog(const UpgradeConfirmation&) {
  int answer = TakeAnswer(confirmAnswers, 1);
  Record("confirm|" + std::to_string(answer));
  return answer;
}

void ScriptedUi::SuccessDialog(const std::string&, const std::string& version) { Record("success|" + version); }

void ScriptedUi::ShowUpgradeError(const std::string& text) {
  Record("error|" + text);
  // The error line is recorded first, so a held thread resumes only after it exists in the events.
  int openMs = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    errorShown_ = true;
    openMs = errorBoxMs_;
  }
  // Notified after the lock is released; this wakes a thread held in PressCancelFromAnotherThread.
  errorShownChanged_.notify_all();
  // Models the box staying open for errorBoxMs_ of real time, without holding the lock.
  std::this_thread::sleep_for(std::chrono::milliseconds(openMs));
}

void ScriptedUi::OpenProgress(Progress window, const std::string& title, int rangeMax) {
  Open(window, title, rangeMax, "");
}

void ScriptedUi::OpenDownloadWait(const std::string& title, int rangeMax, uint16_t servedPort) {
  Open(Progress::DownloadWait, title, rangeMax, "|port " + std::to_string(servedPort));
}

void ScriptedUi::Open(Progress window, const std::string& title, int rangeMax, const std::string& more) {
  bool cancel = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Openings are counted per window from 1. With CancelProgressAt(Wait, 2), the second opening
    // of Wait is cancelled. Each opening also resets the position to 0.
    int n = ++opened_[window];
    open_[window] = true;
    range_[window] = rangeMax;
    position_[window] = 0;
    auto it = cancelAt_.find(window);
    cancel = it != cancelAt_.end() && it->second == n;
  }
  Record(std::string("open ") + Name(window) + "|" + title + "|" + std::to_string(rangeMax) + more);
  // The close line is recorded before UserAbort() runs.
  if (cancel) {
    CloseProgress(window);
    UserAbort();
  }
}

bool ScriptedUi::AnimateProgress(Progress window, std::function<int(uint32_t)> positionAt, uint32_t msPerStep) {
  // Without animate, nothing is stored or recorded, and false is returned.
  if (!animate) return false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    animation_[window] = std::move(positionAt);
  }
  Record(std::string("animate ") + Name(window) + "|" + std::to_string(msPerStep));
  return true;
}

std::function<int(uint32_t)> ScriptedUi::Animation(Progress window) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = animation_.find(window);
  // nullptr when no animation was taken for this window.
  return it == animation_.end() ? nullptr : it->second;
}

void ScriptedUi::SetProgressRange(Progress window, int rangeMax) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Range and position changes are kept for the getters but not recorded as lines; only titles
  // are.
  range_[window] = rangeMax;
}

void ScriptedUi::SetProgressPosition(Progress window, int position) {
  std::lock_guard<std::mutex> lock(mutex_);
  position_[window] = position;
}

void ScriptedUi::SetProgressTitle(Progress window, const std::string& title) {
  Record(std::string("title ") + Name(window) + "|" + title);
}

void ScriptedUi::CloseProgress(Progress window) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the open flag changes, so Range and LastPosition still give the values from before the
    // close.
    open_[window] = false;
  }
  Record(std::string("close ") + Name(window));
}
