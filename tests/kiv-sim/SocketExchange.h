// Small helpers of the simulator's tests: raw TCP exchanges and status lines.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// Connects, sends the bytes, and returns everything received until the peer
// closes or the time-out passes. timedOut tells the latter.
struct ExchangeResult {
  bool connected = false;
  bool timedOut = false;
  std::string received;
};
ExchangeResult Exchange(const std::string& host, uint16_t port, const std::string& bytes,
                        std::chrono::milliseconds timeout = std::chrono::seconds(5));

// True when a TCP connection to host:port is refused.
bool ConnectionRefused(const std::string& host, uint16_t port);

std::string StatusLine(const std::string& reply);
