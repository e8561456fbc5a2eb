#include "SimRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Reads stdout of the child until the "listening ADDR:PORT" line or the deadline.
std::string ReadListeningLine(int fd, Clock::time_point deadline) {
  std::string received;
  while (received.find('\n') == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) throw std::runtime_error("kiv-sim did not report its address in time");
    pollfd waiting{fd, POLLIN, 0};
    if (poll(&waiting, 1, static_cast<int>(left)) <= 0) continue;
    char buffer[256];
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) throw std::runtime_error("kiv-sim ended before listening: " + received);
    received.append(buffer, static_cast<size_t>(got));
  }
  return received.substr(0, received.find('\n'));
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
    std::string header = text.substr(pos, lineEnd - pos);
    size_t firstSpace = header.find(' ');
    size_t lastSpace = header.rfind(' ');
    if (firstSpace == std::string::npos || lastSpace == firstSpace) break;
    std::string countText = header.substr(lastSpace + 1);
    if (countText.empty() || countText.find_first_not_of("0123456789") != std::string::npos) break;
    size_t count = std::stoul(countText);
    size_t start = lineEnd + 1;
    if (start + count + 1 > text.size()) break;
    records.push_back({header.substr(0, firstSpace), header.substr(firstSpace + 1, lastSpace - firstSpace - 1),
                       text.substr(start, count)});
    pos = start + count + 1;
  }
  return records;
}

std::string SimRunner::DefaultExecutable() {
  const char* path = std::getenv("KIV_SIM");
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
  if (log != args.end() && log + 1 != args.end()) {
    logPath_ = *(log + 1);
  } else {
    std::string pattern = (std::filesystem::temp_directory_path() / "kiv-sim-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    tempDir_ = pattern;
    logPath_ = tempDir_ + "/sim.log";
    args.push_back("--log");
    args.push_back(logPath_);
  }

  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("cannot create pipe");
  std::vector<char*> argv;
  argv.push_back(executable.data());
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    dup2(out[1], STDOUT_FILENO);
    execv(executable.c_str(), argv.data());
    _exit(127);
  }
  close(out[1]);
  if (pid_ < 0) {
    close(out[0]);
    throw std::runtime_error("cannot fork");
  }
  try {
    std::string line = ReadListeningLine(out[0], Clock::now() + startTimeout);
    const std::string prefix = "listening ";
    size_t colon = line.rfind(':');
    if (line.rfind(prefix, 0) != 0 || colon == std::string::npos) throw std::runtime_error("unexpected output: " + line);
    address_ = line.substr(prefix.size(), colon - prefix.size());
    port_ = static_cast<uint16_t>(std::stoul(line.substr(colon + 1)));
  } catch (...) {
    close(out[0]);
    Stop();
    if (!tempDir_.empty()) std::filesystem::remove_all(tempDir_);
    throw;
  }
  // Later output of the simulator (none is expected) goes nowhere.
  close(out[0]);
}

SimRunner::~SimRunner() {
  Stop();
  if (!tempDir_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(tempDir_, ignored);
  }
}

bool SimRunner::Running() const {
  if (pid_ <= 0) return false;
  if (waitpid(pid_, nullptr, WNOHANG) == 0) return true;
  pid_ = -1;  // reaped: the number may be reused and must not be signalled
  return false;
}

void SimRunner::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  bool ended = PollUntil(std::chrono::seconds(1), [&] { return waitpid(pid_, nullptr, WNOHANG) != 0; });
  if (!ended) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  pid_ = -1;
}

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
    return std::any_of(events.begin(), events.end(), [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
  });
}

bool SimRunner::WaitForHttpRequests(size_t count, std::chrono::milliseconds timeout) const {
  return PollUntil(timeout, [&] { return HttpRequests().size() >= count; });
}
