/*
 * Starts kiv-sim as a child with captured output, and takes its address and port from the first
 * output line. The log file is reread whole for every query. Each log record is a header line
 * "kind detail count", then count raw bytes, then one separator byte. ParseSimLog splits the log
 * into records, and the queries filter them by kind. The waits re-read and re-parse the log every
 * 10 ms until their condition holds or time runs out.
 */
#include "SimRunner.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "ChildProcess.h"
#include "TemporaryFolder.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

template <typename Condition>
bool PollUntil(std::chrono::milliseconds timeout, Condition condition) {
  auto deadline = Clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

std::vector<SimLogRecord> ParseSimLog(const std::string& text) {
  std::vector<SimLogRecord> records;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t lineEnd = text.find('\n', pos);
    if (lineEnd == std::string::npos) break;
    // The kind ends at the first space and the count follows the last one, so the detail in
    // between may itself contain spaces.
    std::string header = text.substr(pos, lineEnd - pos);
    size_t firstSpace = header.find(' ');
    size_t lastSpace = header.rfind(' ');
    // A header without two separate spaces ends parsing, and everything from there on is dropped.
    if (firstSpace == std::string::npos || lastSpace == firstSpace) break;
    std::string countText = header.substr(lastSpace + 1);
    if (countText.empty() || countText.find_first_not_of("0123456789") != std::string::npos) break;
    size_t count = std::stoul(countText);
    size_t start = lineEnd + 1;
    // The +1 is the separator after the bytes. A record whose bytes or separator are not all there
    // yet ends parsing, which leaves out a record kiv-sim is still writing. For example, "EVENT -
    // 2\nok\n" needs 13 bytes in all.
    if (start + count + 1 > text.size()) break;
    records.push_back({header.substr(0, firstSpace), header.substr(firstSpace + 1, lastSpace - firstSpace - 1),
                       text.substr(start, count)});
    // The separator byte is skipped without checking its value.
    pos = start + count + 1;
  }
  return records;
}

std::string SimRunner::DefaultExecutable() {
  const char* path = std::getenv("KIV_SIM");
  // An empty KIV_SIM counts as unset.
  if (path != nullptr && *path != '\0') return path;
#ifdef KIV_SIM_BUILT_PATH
  return KIV_SIM_BUILT_PATH;
#else
  return {};
#endif
}

SimRunner::SimRunner(std::vector<std::string> args, std::string executable, std::chrono::milliseconds startTimeout) {
  if (executable.empty()) executable = DefaultExecutable();
  if (executable.empty()) throw std::runtime_error("KIV_SIM is not set: the path of kiv-sim is unknown");
  auto log = std::find(args.begin(), args.end(), "--log");
  // Only "--log" followed by a value counts; a trailing "--log" gets a temporary log appended
  // after it.
  if (log != args.end() && log + 1 != args.end()) {
    logPath_ = *(log + 1);
  } else {
    // logFolder_ is declared before process_, so the child is destroyed first and the folder with
    // its log is removed after it.
    logFolder_ = std::make_unique<TemporaryFolder>("kiv-sim");
    logPath_ = (*logFolder_ / "sim.log").string();
    args.push_back("--log");
    args.push_back(logPath_);
  }
  // The executable becomes the child's first argument.
  args.insert(args.begin(), executable);
  process_ = std::make_unique<ChildProcess>(args, ChildProcess::Options::CapturingOutput());
  std::string line;
  try {
    // A failure to read the line in time is rethrown with a message naming kiv-sim.
    line = process_->ReadOutputLine(startTimeout);
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(std::string("kiv-sim did not report its address: ") + e.what());
  }
  const std::string prefix = "listening ";
  size_t colon = line.rfind(':');
  if (line.rfind(prefix, 0) != 0 || colon == std::string::npos) throw std::runtime_error("unexpected output: " + line);
  address_ = line.substr(prefix.size(), colon - prefix.size());
  port_ = static_cast<uint16_t>(std::stoul(line.substr(colon + 1)));
}

SimRunner::~SimRunner() { Stop(); }

pid_t SimRunner::Pid() const { return process_->Pid(); }

bool SimRunner::Running() const { return process_->Running(); }

void SimRunner::Stop() { process_->Stop(std::chrono::seconds(1)); }

// A log file that cannot be read gives an empty text, and so no records.
std::vector<SimLogRecord> SimRunner::LogRecords() const { return ParseSimLog(ReadWholeFile(logPath_)); }

std::vector<std::string> SimRunner::HttpRequests() const {
  std::vector<std::string> requests;
  for (const SimLogRecord& record : LogRecords())
    if (record.kind == "HTTP-REQUEST") requests.push_back(record.bytes);
  return requests;
}

std::vector<TftpPacket> SimRunner::TftpPackets() const {
  std::vector<TftpPacket> packets;
  for (const SimLogRecord& record : LogRecords()) {
    if (record.kind == "TFTP-SENT") packets.push_back({true, record.detail, record.bytes});
    if (record.kind == "TFTP-RECEIVED") packets.push_back({false, record.detail, record.bytes});
  }
  return packets;
}

std::vector<std::string> SimRunner::Events() const {
  std::vector<std::string> events;
  for (const SimLogRecord& record : LogRecords())
    if (record.kind == "EVENT") events.push_back(record.bytes);
  return events;
}

bool SimRunner::WaitForEvent(const std::string& prefix, std::chrono::milliseconds timeout) const {
  return PollUntil(timeout, [&] {
    auto events = Events();
    // A starts-with test on each event text.
    return std::any_of(events.begin(), events.end(), [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
  });
}

bool SimRunner::WaitForHttpRequests(size_t count, std::chrono::milliseconds timeout) const {
  return PollUntil(timeout, [&] { return HttpRequests().size() >= count; });
}
