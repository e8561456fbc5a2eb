// A device stand-in for the HTTP clients' tests: listens on a loopback
// address and an ephemeral port, reads each request up to its empty line,
// records it, answers with whatever the responder returns and closes.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ScriptedHttpServer {
 public:
  // index counts the requests from 0.
  using Responder = std::function<std::string(const std::string& request, int index)>;

  ScriptedHttpServer(const char* address, Responder responder);
  ~ScriptedHttpServer();

  uint32_t Address() const { return address_; }  // host order
  uint16_t Port() const { return port_; }
  std::vector<std::string> Requests() const;
  std::vector<uint16_t> PeerPorts() const;

 private:
  void Serve();
  void Answer(int fd, uint16_t peerPort);

  Responder responder_;
  uint32_t address_ = 0;
  uint16_t port_ = 0;
  int listener_ = -1;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::vector<uint16_t> peerPorts_;
  std::thread thread_;
};

// "HTTP/1.1 401" with a Digest challenge naming realm and nonce, plus the
// extra parameters given (e.g. ", qop=\"auth\"").
std::string ChallengeReply(const std::string& nonce, const std::string& extra = "");
