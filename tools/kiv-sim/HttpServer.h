// The device's web server: one request per connection, each connection on
// its own thread with a read time-out, and the reboot that closes the
// listening socket for a while.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "SimDevice.h"
#include "SimLog.h"
#include "SimOptions.h"

class HttpServer {
 public:
  HttpServer(const SimOptions& options, SimDevice& device, SimLog& log);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds and listens; throws std::runtime_error on failure.
  void Open();
  std::string BoundAddress() const { return address_; }
  uint16_t BoundPort() const { return port_; }

  // Serves until the process is stopped.
  [[noreturn]] void Run();

 private:
  void OpenListener();
  void CloseListener();
  void Reboot(double seconds);
  void Serve(int fd, std::string peer);
  std::optional<HttpRequest> ReadRequest(int fd, const std::string& peer);
  void RunUpgrade(TftpSource source);
  void WakeAcceptLoop();

  const SimOptions& options_;
  SimDevice& device_;
  SimLog& log_;
  std::string address_;
  uint16_t port_ = 0;
  int listenFd_ = -1;
  int wakePipe_[2] = {-1, -1};
  std::atomic<bool> rebootPending_{false};
  std::atomic<int> activeConnections_{0};
};
