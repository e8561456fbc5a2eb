// A fresh upgrader process for one test, as far as one process can give it.
//
// KivUpgrade keeps its state process-wide: the context with its records (the
// identity, the authentication, the file name, the fetch wait, the ports and
// bounds), the reply buffer and the random numbers, and the window interface,
// clock, device requests, trace and end-of-process hook it reaches through
// seams. The scope sets all of them back to what a starting program has when
// it begins, and again when it ends, so no test sees what another left.
//
// Make it before anything that uses the upgrader and let it end after every
// thread the test started has ended. (Once Cancel has closed the send gate the
// process ends, so no later test can find it closed.)
#pragma once

#include <memory>
#include <utility>

#include "Clock.h"

class UpgradeUi;

class UpgraderTestScope {
 public:
  // ui: the windows for the scope's life (may be nullptr).
  explicit UpgraderTestScope(UpgradeUi* ui = nullptr);
  ~UpgraderTestScope();
  UpgraderTestScope(const UpgraderTestScope&) = delete;
  UpgraderTestScope& operator=(const UpgraderTestScope&) = delete;

  // Makes a clock of that kind and installs it until the scope ends or the
  // next clock replaces it.
  template <class TestClock, class... Arguments>
  TestClock& UseClock(Arguments&&... arguments) {
    auto clock = std::make_unique<TestClock>(std::forward<Arguments>(arguments)...);
    TestClock& installed = *clock;
    SetClock(&installed);
    clock_ = std::move(clock);  // the one replaced is no longer installed
    return installed;
  }

 private:
  std::unique_ptr<Clock> clock_;
};
