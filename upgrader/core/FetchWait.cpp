/*
 * Bounds the wait for the device's read request by the device's answer to the upgrade command, and
 * words the failure once the wait runs out. Start turns the answer into a refusal line, picks one
 * of two context limits and records the start under the lock. Failure, called from another thread,
 * compares the clock with that record, and Reset clears it.
 */
#include "FetchWait.h"

#include <cctype>
#include <cstring>

#include "Clock.h"
#include "Platform.h"
#include "UpgradeContext.h"

namespace {

constexpr size_t kShownStatusLength = 80;

// Example "HTTP/1.1 200 OK": the version digits end at 6 and 8, the code sits at 9 to 11 and
// line[12] is a blank, so true. "HTTP/1.1 2000" fails on its fourth digit.
bool IsTwoHundredStatusLine(const std::string& line) {
  // HTTP/<digits>.<digits> 2<digit><digit>, then a blank or the end.
  size_t i = 5;
  auto digits = [&] {
    size_t start = i;
    while (i < line.size() && isdigit(static_cast<unsigned char>(line[i]))) ++i;
    return i > start;
  };
  if (line.compare(0, 5, "HTTP/") != 0 || !digits() || i >= line.size() || line[i++] != '.' || !digits() ||
      i >= line.size() || line[i++] != ' ') {
    return false;
  }
  if (line.size() < i + 3 || line[i] != '2' || !isdigit(static_cast<unsigned char>(line[i + 1])) ||
      !isdigit(static_cast<unsigned char>(line[i + 2]))) {
    return false;
  }
  return line.size() == i + 3 || line[i + 3] == ' ';
}

}  // namespace

std::string RefusalStatusLine(const char* reply) {
  if (reply == nullptr || reply[0] == '\0') return "";
  // The first CR or LF, or the terminating zero when there is neither, ends the status line.
  const size_t end = strcspn(reply, "\r\n");
  std::string line(reply, end);
  if (IsTwoHundredStatusLine(line)) return "";
  // The device's bytes go into a message box: printable ASCII only, and short.
  if (line.size() > kShownStatusLength) line.resize(kShownStatusLength);
  for (char& c : line) {
    // Both bounds are tested, so bytes above 0x7f become '?' whether char is signed or not.
    if (c < 0x20 || c > 0x7e) c = '?';
  }
  // A reply that starts with a line break leaves an empty line, which still counts as a refusal.
  return line.empty() ? "no status line" : line;
}

void FetchWait::Start(const char* reply) {
  std::string refusal = RefusalStatusLine(reply);
  const UpgradeContext& context = Context();
  // An empty refusal means a 2xx answer or no answer, and either gets the ordinary wait.
  const uint32_t limit = refusal.empty() ? context.fetchWaitMs : context.fetchWaitAfterRefusalMs;
  Trace("Waiting %u ms for the read request%s%s\n", limit, refusal.empty() ? "" : " after ", refusal.c_str());
  std::lock_guard<std::mutex> lock(mutex_);
  started_ = true;
  startMs_ = GetClock().NowMs();
  limitMs_ = limit;
  refusal_ = std::move(refusal);
}

void FetchWait::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  started_ = false;
  refusal_.clear();
}

std::string FetchWait::Failure() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!started_ || GetClock().NowMs() - startMs_ < limitMs_) return "";
  if (refusal_.empty()) return "Upgrade Failed: No Firmware Download Request From KIV";
  return "Upgrade Failed: KIV Refused Upgrade (" + refusal_ + ")";
}
