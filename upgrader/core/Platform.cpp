#include "Platform.h"

#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

std::mutex hookMutex;
std::function<void()> endHook;
std::function<void(const std::string&)> traceSink;
// Lets Trace() return without taking the lock when no sink is installed, so
// traces in per-packet paths cost nothing in the product.
std::atomic<bool> traceSinkInstalled{false};

std::mutex randomMutex;
uint32_t randomState = 1;

}  // namespace

void SetEndProcessHook(std::function<void()> hook) {
  std::lock_guard<std::mutex> lock(hookMutex);
  endHook = std::move(hook);
}

void EndProcess() {
  std::function<void()> hook;
  {
    std::lock_guard<std::mutex> lock(hookMutex);
    hook = endHook;
  }
  if (hook) hook();
  fflush(nullptr);
  _exit(0);
}

void SetTraceSink(std::function<void(const std::string&)> sink) {
  std::lock_guard<std::mutex> lock(hookMutex);
  traceSink = std::move(sink);
  traceSinkInstalled.store(static_cast<bool>(traceSink), std::memory_order_relaxed);
}

void Trace(const char* format, ...) {
  if (!traceSinkInstalled.load(std::memory_order_relaxed)) return;
  std::function<void(const std::string&)> sink;
  {
    std::lock_guard<std::mutex> lock(hookMutex);
    sink = traceSink;
  }
  if (!sink) return;
  char line[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  sink(line);
}

// The classic 15-bit linear congruential generator (as rand() of the C
// runtimes this program's numbers were designed around).
void SeedRandom(uint32_t seed) {
  std::lock_guard<std::mutex> lock(randomMutex);
  randomState = seed;
}

int NextRandom() {
  std::lock_guard<std::mutex> lock(randomMutex);
  randomState = randomState * 214013u + 2531011u;
  return static_cast<int>((randomState >> 16) & 0x7fff);
}
