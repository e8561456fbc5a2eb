// What the user sees and what survives when a transfer does not go through.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "DeviceHttp.h"
#include "SimRunner.h"
#include "TransferFakes.h"

namespace {

using namespace std::chrono_literals;

const std::string kCopying = "Copying Varnel \"Lobby\" to configuration \"Office\"";
const std::string kCopied = "Varnel \"Lobby\" copied to configuration \"Office\"";
const std::string kSending = "Copying configuration \"Office\" to Varnel \"Lobby\"";
const std::string kSent = "Configuration \"Office\" copied to Varnel \"Lobby\"";
const std::string kGetFailed = "Unable to get configuration from Varnel \"Lobby\"\r\n";
const std::string kPostFailed = "Unable to save configuration \"Office\" to Varnel \"Lobby\"\r\n";

// Nothing listens here: a refused connection.
const std::string kUnreachable = "127.0.4.254:9";

// A configuration that already holds settings from an earlier copy.
void FillEarlierCopy(TVarnel& record) {
  AddSetting(record, "Old", "1");
  record.DeviceKind = 1;
}

void ExpectEarlierCopyKept(const FakeEntry& configuration, TVarnel& record) {
  EXPECT_FALSE(configuration.Changed());
  EXPECT_FALSE(record.FromDevice);
  EXPECT_EQ(record.DeviceKind, 1);
  ASSERT_EQ(record.SettingsList.Count(), 1);
  EXPECT_EQ(record.SettingsList.Strings(0), "Old");
}

enum class Direction { Copy, Write };

void RunTransfer(Direction direction, FakeEntry& configuration, FakeEntry& device, TransferWindow& window,
         const TransferTimeouts& timeouts = {}) {
  if (direction == Direction::Copy) {
    FetchFromDevice(configuration, device, window, timeouts);
  } else {
    SendToDevice(configuration, device, window, timeouts);
  }
}

std::unique_ptr<SimRunner> StartSim(const std::vector<std::string>& faultArgs, const std::string& listen) {
  if (faultArgs.empty()) return nullptr;
  std::vector<std::string> args = {"--listen", listen};
  args.insert(args.end(), faultArgs.begin(), faultArgs.end());
  return std::make_unique<SimRunner>(args);
}

TEST(TransferQuestion, AnsweringNoSendsNothingAndChangesNothing) {
  SimRunner sim({"--listen", "127.0.4.10:0"});
  for (const Direction direction : {Direction::Copy, Direction::Write}) {
    SCOPED_TRACE(direction == Direction::Copy ? "copy" : "write");
    FakeEntry configuration("Office", "", false);
    FillEarlierCopy(configuration.Record());
    FakeEntry device("Lobby", sim.HostPort(), true);
    RecordingWindow window(false);

    RunTransfer(direction, configuration, device, window);

    EXPECT_EQ(window.Kinds(), std::vector<std::string>{"confirm"});
    ExpectEarlierCopyKept(configuration, configuration.Record());
  }
  EXPECT_TRUE(sim.HttpRequests().empty());
}

struct ExchangeFailure {
  const char* label;
  Direction direction;
  std::vector<std::string> simArgs;  // none: nothing listens at the address
  long totalMs;
  // The error box's text after its first line; empty when no box is expected.
  std::string message;
  bool messageExact;  // else the message only has to contain the text
};

void PrintTo(const ExchangeFailure& failure, std::ostream* out) { *out << failure.label; }

class TransferExchangeFailure : public testing::TestWithParam<ExchangeFailure> {};

TEST_P(TransferExchangeFailure, ShowsTheBoxThenTheClosingTextAndKeepsTheConfiguration) {
  const ExchangeFailure& failure = GetParam();
  const std::unique_ptr<SimRunner> sim = StartSim(failure.simArgs, "127.0.4.11:0");
  FakeEntry configuration("Office", "", false);
  FillEarlierCopy(configuration.Record());
  FakeEntry device("Lobby", sim ? sim->HostPort() : kUnreachable, true);
  RecordingWindow window;
  TransferTimeouts timeouts;
  timeouts.totalMs = failure.totalMs;

  RunTransfer(failure.direction, configuration, device, window, timeouts);

  const bool copy = failure.direction == Direction::Copy;
  std::vector<std::string> kinds = copy ? std::vector<std::string>{"confirm", "status", "busy", "idle", "status"}
                                        : std::vector<std::string>{"confirm", "busy", "status", "status", "idle"};
  if (!failure.message.empty()) kinds.insert(kinds.begin() + 3, "error");
  EXPECT_EQ(window.Kinds(), kinds);
  const std::string closing = copy ? kCopied : kSent;
  EXPECT_TRUE(std::find(window.events.begin(), window.events.end(), RecordingWindow::Event{"status", closing}) !=
              window.events.end());
  if (!failure.message.empty()) {
    const std::string prefix = copy ? kGetFailed : kPostFailed;
    ASSERT_EQ(window.Errors().size(), 1u);
    const std::string text = window.Errors()[0];
    ASSERT_EQ(text.substr(0, prefix.size()), prefix);
    const std::string message = text.substr(prefix.size());
    if (failure.messageExact) {
      EXPECT_EQ(message, failure.message);
    } else {
      EXPECT_NE(message.find(failure.message), std::string::npos) << message;
    }
  }
  ExpectEarlierCopyKept(configuration, configuration.Record());
  // A redirect is not followed: the device saw the one request only.
  if (sim) {
    EXPECT_EQ(sim->HttpRequests().size(), 1u);
  }
}

const std::vector<ExchangeFailure> kExchangeFailures = {
    {"CopyClosedEarly", Direction::Copy, {"--fault", "close"}, 60000, "", true},
    {"CopyErrorStatus", Direction::Copy, {"--fault", "status:500"}, 60000, "HTTP/1.1 500 Internal Server Error", true},
    {"CopyRedirect", Direction::Copy, {"--fault", "redirect:http://127.0.4.12:1/admin/advanced"}, 60000,
     "HTTP/1.1 302 Found", true},
    {"CopyUnreachable", Direction::Copy, {}, 60000, "Failed to connect to 127.0.4.254 port 9", false},
    {"CopyTimeOut", Direction::Copy, {"--fault", "hang"}, 300, "timed out", false},
    {"WriteClosedEarly", Direction::Write, {"--fault", "close"}, 60000, "", true},
    {"WriteErrorStatus", Direction::Write, {"--fault", "status:403"}, 60000, "HTTP/1.1 403 Forbidden", true},
    {"WriteRedirect", Direction::Write, {"--fault", "redirect:/elsewhere"}, 60000, "HTTP/1.1 302 Found", true},
    {"WriteUnreachable", Direction::Write, {}, 60000, "Failed to connect to 127.0.4.254 port 9", false},
    {"WriteTimeOut", Direction::Write, {"--fault", "hang"}, 300, "timed out", false},
};

INSTANTIATE_TEST_SUITE_P(Table, TransferExchangeFailure, testing::ValuesIn(kExchangeFailures),
                         [](const testing::TestParamInfo<ExchangeFailure>& info) { return info.param.label; });

// A device may send far more than any settings page; the copy refuses it
// instead of filling the memory.
TEST(TransferCopy, OversizedPageIsRefused) {
  TempFolder folder;
  std::string page = "<html><body>";
  page.resize(kMaxDevicePageBytes + 1, ' ');
  SimRunner sim({"--listen", "127.0.4.13:0", "--page", folder.Write("big.html", page)});
  FakeEntry configuration("Office", "", false);
  FillEarlierCopy(configuration.Record());
  FakeEntry device("Lobby", sim.HostPort(), true);
  RecordingWindow window;

  FetchFromDevice(configuration, device, window);

  ASSERT_EQ(window.Errors().size(), 1u);
  EXPECT_EQ(window.Errors()[0], kGetFailed + "Reply larger than 16777216 bytes");
  ExpectEarlierCopyKept(configuration, configuration.Record());
}

TEST(TransferCopy, UnreadablePageReachesTheCallerWithCursorBackAndCopyingTextLeft) {
  TempFolder folder;
  SimRunner sim({"--listen", "127.0.4.14:0", "--page",
                 folder.Write("nobody.html", "<html><INPUT NAME=a VALUE=1></html>")});
  FakeEntry configuration("Office", "", false);
  FillEarlierCopy(configuration.Record());
  FakeEntry device("Lobby", sim.HostPort(), true);
  RecordingWindow window;

  try {
    FetchFromDevice(configuration, device, window);
    FAIL() << "the page was accepted";
  } catch (const VarnelError& error) {
    EXPECT_STREQ(error.what(), "Unknown device type (Varnel, line 242)");
  }

  EXPECT_EQ(window.Kinds(), (std::vector<std::string>{"confirm", "status", "busy", "idle"}));
  EXPECT_EQ(window.events[1].text, kCopying);
  ExpectEarlierCopyKept(configuration, configuration.Record());
}

TEST(TransferWrite, EmptyConfigurationSendsNothingAndTheListErrorReachesTheCaller) {
  SimRunner sim({"--listen", "127.0.4.15:0"});
  FakeEntry configuration("Office", "", false);
  configuration.Record().DeviceKind = 1;
  FakeEntry device("Lobby", sim.HostPort(), true);
  RecordingWindow window;

  try {
    SendToDevice(configuration, device, window);
    FAIL() << "an empty configuration was sent";
  } catch (const VarnelError& error) {
    EXPECT_STREQ(error.what(), "List index out of bounds (0)");
  }

  EXPECT_EQ(window.Kinds(), (std::vector<std::string>{"confirm", "busy", "status", "idle"}));
  EXPECT_EQ(window.events[2].text, kSending);
  EXPECT_TRUE(sim.HttpRequests().empty());
}

// A configuration loaded from a short file does not know its kind, so it has
// no upload path.
TEST(TransferWrite, UnknownKindSendsNothingAndStillShowsTheClosingText) {
  SimRunner sim({"--listen", "127.0.4.16:0"});
  FakeEntry configuration("Office", "", false);
  AddSetting(configuration.Record(), "A", "1");
  FakeEntry device("Lobby", sim.HostPort(), true);
  RecordingWindow window;

  SendToDevice(configuration, device, window);

  const std::vector<RecordingWindow::Event> expected = {
      {"confirm", "Are you sure you want to overwrite your Varnel \"Lobby\" configuration with configuration \"Office\""},
      {"busy", ""},
      {"status", kSending},
      {"status", kSent},
      {"idle", ""},
  };
  EXPECT_EQ(window.events, expected);
  EXPECT_TRUE(sim.HttpRequests().empty());
}

TEST(TransferCopy, NewConfigurationTakesItsFirstCopyWithoutAQuestion) {
  SimRunner sim({"--listen", "127.0.4.17:0"});
  FakeEntry configuration("Office", "", false);
  configuration.SetIsNew(true);
  FakeEntry device("Lobby", sim.HostPort(), true);

  RecordingWindow first;
  FetchFromDevice(configuration, device, first);
  EXPECT_EQ(first.Kinds(), (std::vector<std::string>{"status", "busy", "idle", "status"}));
  EXPECT_FALSE(configuration.IsNew());
  EXPECT_TRUE(configuration.Changed());
  EXPECT_GT(configuration.Record().SettingsList.Count(), 0);

  RecordingWindow second(false);
  FetchFromDevice(configuration, device, second);
  EXPECT_EQ(second.Kinds(), std::vector<std::string>{"confirm"});
  EXPECT_EQ(sim.HttpRequests().size(), 1u);
}

TEST(TransferCopy, FailedFirstCopyStillUsesUpTheFreeQuestion) {
  FakeEntry configuration("Office", "", false);
  configuration.SetIsNew(true);
  FakeEntry device("Lobby", kUnreachable, true);
  RecordingWindow window;

  FetchFromDevice(configuration, device, window);

  EXPECT_EQ(window.Kinds(), (std::vector<std::string>{"status", "busy", "error", "idle", "status"}));
  EXPECT_FALSE(configuration.IsNew());
  EXPECT_FALSE(configuration.Changed());
}

// Dropping an icon on one of its own kind is refused by the drag rules; if a
// transfer is reached anyway it stops before asking anything.
TEST(TransferChecks, SameKindEntriesRaiseTheNumberedAssertion) {
  struct Check {
    const char* label;
    bool firstIsDevice;
    bool secondIsDevice;
    void (*operation)(TransferEntry&, TransferEntry&, TransferWindow&, const TransferTimeouts&);
    int line;
  };
  const std::vector<Check> checks = {
      {"transfer, two configurations", false, false, TransferSettings, 172},
      {"transfer, two devices", true, true, TransferSettings, 172},
      {"copy into a device", true, true, FetchFromDevice, 199},
      {"copy from a configuration", false, false, FetchFromDevice, 200},
      {"write from a device", true, true, SendToDevice, 250},
      {"write to a configuration", false, false, SendToDevice, 251},
  };
  for (const Check& check : checks) {
    SCOPED_TRACE(check.label);
    FakeEntry first("One", kUnreachable, check.firstIsDevice);
    FakeEntry second("Two", kUnreachable, check.secondIsDevice);
    RecordingWindow window;
    try {
      check.operation(first, second, window, {});
      ADD_FAILURE() << "no assertion";
    } catch (const VarnelError& error) {
      EXPECT_EQ(std::string(error.what()), "Assertion failure (VarnelGraphic, line " + std::to_string(check.line) + ")");
    }
    EXPECT_TRUE(window.events.empty());
  }
}

}  // namespace
