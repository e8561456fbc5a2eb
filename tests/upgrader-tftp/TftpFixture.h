// Common ground of the TFTP server tests: scripted windows and device, a clean
// process state, random images and a server run in the background.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <random>
#include <string>
#include <vector>

#include "Platform.h"
#include "ScriptedDeviceRequester.h"
#include "ScriptedUi.h"
#include "TftpServer.h"
#include "TftpTestPeer.h"
#include "UpgradeContext.h"
#include "UpgraderTestScope.h"

inline std::vector<uint8_t> RandomImage(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> image(size);
  for (uint8_t& b : image) b = static_cast<uint8_t>(random());
  return image;
}

enum class ServeOutcome { NoRequest, Completed, Failed };

class TftpFixture : public ::testing::Test {
 protected:
  static constexpr const char* kName = "/kiv4d2.bi1";

  void SetUp() override {
    UpgradeContext& context = Context();
    context.tftpFileName.Set(kName);
    snprintf(context.deviceAddressText, sizeof context.deviceAddressText, "127.0.6.9");
    snprintf(context.targetVersion, sizeof context.targetVersion, "5.2.1");
    snprintf(context.transitionVersion, sizeof context.transitionVersion, "3.1.7");
    SetDeviceRequester(&scriptedDevice);
    // TFTP_TEST_TRACE=1 shows the server's trace while a test runs.
    if (getenv("TFTP_TEST_TRACE")) {
      SetTraceSink([](const std::string& line) { fprintf(stderr, "trace: %s", line.c_str()); });
    }
  }

  // Binds a listener on the given loopback address (system-chosen port) for
  // the device at deviceAddress: read requests from elsewhere are ignored.
  TftpListener& Listen(int lastByte, uint32_t deviceAddress) {
    Context().deviceAddress = deviceAddress;
    const char* failure = OpenTftpListener(listener_, Loopback(lastByte), 0);
    if (failure) ADD_FAILURE() << failure;
    return listener_;
  }

  // Waits for the read request, then serves image without the end of the
  // stage; the result tells how the transfer ended.
  std::future<ServeOutcome> ServeInBackground(const std::vector<uint8_t>& image, int waitLimitMs = 10000) {
    return std::async(std::launch::async, [this, &image, waitLimitMs] {
      TftpReadRequest request;
      if (!AwaitReadRequest(listener_, request, waitLimitMs)) return ServeOutcome::NoRequest;
      return ServeImage(listener_, request, image.data(), static_cast<uint32_t>(image.size())) ? ServeOutcome::Completed
                                                                                               : ServeOutcome::Failed;
    });
  }

  ScriptedUi ui;
  ScriptedDeviceRequester scriptedDevice;  // answers nothing unless a test scripts it
  UpgraderTestScope upgrader{&ui};
  TftpListener listener_;
};
