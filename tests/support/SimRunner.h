// Runs kiv-sim, the simulated device, for a test: starts it with the given
// arguments, learns the address and port it listens on, reads what it
// logged, and stops it by PID when the runner goes away.
//
//   SimRunner sim({"--listen", "127.0.3.1:0", "--digest", "admin:secret"});
//   ... talk to sim.Address():sim.Port() ...
//   EXPECT_EQ(sim.HttpRequests().at(0), "GET /admin/advanced HTTP/1.1\r\n...");
//
// The program is the one named by the environment variable KIV_SIM, else
// the kiv-sim of the same build tree (linking kiv_sim_runner builds it),
// unless a path is given. A --log option is added (to a private temporary file) unless the
// arguments name one.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ChildProcess;
class TemporaryFolder;

struct SimLogRecord {
  std::string kind;    // HTTP-REQUEST, HTTP-REPLY, HTTP-BAD, TFTP-SENT, TFTP-RECEIVED, EVENT
  std::string detail;  // the peer "a.b.c.d:port", or "-"
  std::string bytes;   // the raw bytes (the text for EVENT)
};

struct TftpPacket {
  bool sentBySim = false;  // false: received by the simulator
  std::string peer;
  std::string bytes;
};

class SimRunner {
 public:
  // Throws std::runtime_error when kiv-sim cannot be started or does not
  // report its address within startTimeout.
  explicit SimRunner(std::vector<std::string> args, std::string executable = {},
                     std::chrono::milliseconds startTimeout = std::chrono::seconds(10));
  ~SimRunner();
  SimRunner(const SimRunner&) = delete;
  SimRunner& operator=(const SimRunner&) = delete;

  static std::string DefaultExecutable();  // $KIV_SIM, else this build's kiv-sim

  const std::string& Address() const { return address_; }
  uint16_t Port() const { return port_; }
  std::string HostPort() const { return address_ + ":" + std::to_string(port_); }
  std::string Url(const std::string& path) const { return "http://" + HostPort() + path; }
  pid_t Pid() const;  // -1 once it has ended
  const std::string& LogPath() const { return logPath_; }

  std::vector<SimLogRecord> LogRecords() const;
  std::vector<std::string> HttpRequests() const;  // byte for byte, in arrival order
  std::vector<TftpPacket> TftpPackets() const;
  std::vector<std::string> Events() const;

  // Poll the log until the condition holds; false when the time ran out.
  bool WaitForEvent(const std::string& prefix, std::chrono::milliseconds timeout) const;
  bool WaitForHttpRequests(size_t count, std::chrono::milliseconds timeout) const;

  // SIGTERM, then SIGKILL if it has not ended within a second; idempotent.
  void Stop();
  bool Running() const;

 private:
  std::unique_ptr<TemporaryFolder> logFolder_;  // unless the arguments name a log
  std::unique_ptr<ChildProcess> process_;       // ends before its log folder goes
  std::string address_;
  uint16_t port_ = 0;
  std::string logPath_;
};

// Parses a kiv-sim log; an unfinished last record is left out.
std::vector<SimLogRecord> ParseSimLog(const std::string& text);
