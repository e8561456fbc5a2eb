// What the user sees and what survives when a transfer does not go through.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "DeviceHttp.h"
#include "ScriptedHttpServer.h"
#include "SimRunner.h"
#include "TemporaryFolder.h"
#include "TransferFakes.h"

namespace {

using namespace std::chrono_literals;

// The copy texts name the device first and the configuration second, and the write texts do the
// reverse. The not-copied texts are closing statuses and may be followed by ": " and a reason.
// Both failure prefixes end in CRLF, so the error box shows the prefix as its first line and the
// rest below it.
const std::string kCopying = "Copying Varnel \"Lobby\" to configuration \"Office\"";
const std::string kCopied = "Varnel \"Lobby\" copied to configuration \"Office\"";
const std::string kSending = "Copying configuration \"Office\" to Varnel \"Lobby\"";
const std::string kSent = "Configuration \"Office\" copied to Varnel \"Lobby\"";
const std::string kNotCopied = "Varnel \"Lobby\" not copied to configuration \"Office\"";
const std::string kNotSent = "Configuration \"Office\" not copied to Varnel \"Lobby\"";
const std::string kGetFailed = "Unable to get configuration from Varnel \"Lobby\"\r\n";
const std::string kPostFailed = "Unable to save configuration \"Office\" to Varnel \"Lobby\"\r\n";

// Nothing listens here: a refused connection.
const std::string kUnreachable = "127.0.4.254:9";

// A configuration that already holds settings from an earlier copy.
void FillEarlierCopy(VarnelSettings& record) {
  // One setting and a known kind, so later checks can tell these values apart from anything a
  // failed transfer might leave in their place.
  AddSetting(record, "Old", "1");
  record.deviceKind = DeviceKind::Kiv800;
}

// Checks that the earlier copy was left alone: no pending change, no save, not marked as read from
// a device, and the kind and the single "Old" setting intact. The count is asserted so that At(0)
// is read only when exactly one setting is there.
void ExpectEarlierCopyKept(const FakeEntry& configuration, VarnelSettings& record) {
  EXPECT_FALSE(configuration.Changed());
  EXPECT_EQ(configuration.saves, 0);
  EXPECT_FALSE(record.fromDevice);
  EXPECT_EQ(record.deviceKind, DeviceKind::Kiv800);
  ASSERT_EQ(record.settingsList.Count(), 1);
  EXPECT_EQ(record.settingsList.At(0), "Old");
}

// Copy reads the device into the configuration; Write posts the configuration to the device.
enum class Direction { Copy, Write };

// Cases that pass no timeouts get TransferTimeouts' own defaults; the table rows for hang faults
// pass a short total instead.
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

// One simulator serves both directions. The window answers no, so the question is the only event,
// and after both runs the simulator must have seen no request at all.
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
  // Used as the transfer's total timeout: 300 for the hang faults so they fail quickly, 60000 for
  // every other row.
  long totalMs;
  // The error box's text after its first line; empty when no box is expected.
  std::string message;
  // The client's own description: it follows the device's name and address,
  // and only has to contain the text given.
  bool fromClient;
  std::string closing;  // the closing status text
};

// gtest prints a failing parameter with this, so the row's label appears instead of the struct's
// raw bytes.
void PrintTo(const ExchangeFailure& failure, std::ostream* out) { *out << failure.label; }

class TransferExchangeFailure : public testing::TestWithParam<ExchangeFailure> {};

// Every row starts from an earlier copy that must survive the fault, whatever its kind.
TEST_P(TransferExchangeFailure, ShowsTheBoxThenTheClosingTextAndKeepsTheConfiguration) {
  const ExchangeFailure& failure = GetParam();
  // Each fault row gets its own simulator. Rows without fault arguments leave sim null and point
  // the device at kUnreachable.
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
  // An expected error box goes in at index 3. A copy then reads confirm, status, busy, error,
  // idle, status; a write reads confirm, busy, status, error, status, idle.
  if (!failure.message.empty()) kinds.insert(kinds.begin() + 3, "error");
  EXPECT_EQ(window.Kinds(), kinds);
  EXPECT_EQ(window.LastStatus(), failure.closing);
  if (!failure.message.empty()) {
    const std::string prefix = copy ? kGetFailed : kPostFailed;
    ASSERT_EQ(window.Errors().size(), 1u);
    const std::string text = window.Errors()[0];
    // Asserted so that a wrong prefix stops the test before the rest of the text is cut at the
    // prefix's length.
    ASSERT_EQ(text.substr(0, prefix.size()), prefix);
    const std::string message = text.substr(prefix.size());
    if (failure.fromClient) {
      const std::string named = "\"Lobby\" at " + device.Address() + ": ";
      EXPECT_EQ(message.substr(0, named.size()), named);
      EXPECT_NE(message.find(failure.message), std::string::npos) << message;
    } else {
      EXPECT_EQ(message, failure.message);
    }
  }
  ExpectEarlierCopyKept(configuration, configuration.Record());
  // A redirect is not followed: the device saw the one request only.
  if (sim) {
    EXPECT_EQ(sim->HttpRequests().size(), 1u);
  }
}

// Rows with an empty message expect no error box, only a closing status that carries the reason. A
// close during a write counts as success and ends with kSent, while the same fault during a copy
// ends with kNotCopied and a reason.
const std::vector<ExchangeFailure> kExchangeFailures = {
    {"CopyClosedEarly",
     Direction::Copy,
     {"--fault", "close"},
     60000,
     "",
     false,
     kNotCopied + ": the device closed the connection without sending its page; try again"},
    {"CopyEmptyPage",
     Direction::Copy,
     {"--page", "/dev/null"},
     60000,
     "",
     false,
     kNotCopied + ": the device sent an empty page; try again"},
    {"CopyErrorStatus",
     Direction::Copy,
     {"--fault", "status:500"},
     60000,
     "HTTP/1.1 500 Internal Server Error",
     false,
     kNotCopied},
    {"CopyRedirect",
     Direction::Copy,
     {"--fault", "redirect:http://127.0.4.12:1/admin/advanced"},
     60000,
     "HTTP/1.1 302 Found",
     false,
     kNotCopied},
    {"CopyUnreachable", Direction::Copy, {}, 60000, "Failed to connect to 127.0.4.254 port 9", true, kNotCopied},
    {"CopyTimeOut", Direction::Copy, {"--fault", "hang"}, 300, "timed out", true, kNotCopied},
    // The device took the whole request and closed without answering, as it
    // may when it restarts to apply the settings: counted as written.
    {"WriteClosedEarly", Direction::Write, {"--fault", "close"}, 60000, "", false, kSent},
    {"WriteErrorStatus", Direction::Write, {"--fault", "status:403"}, 60000, "HTTP/1.1 403 Forbidden", false, kNotSent},
    {"WriteRedirect",
     Direction::Write,
     {"--fault", "redirect:/elsewhere"},
     60000,
     "HTTP/1.1 302 Found",
     false,
     kNotSent},
    {"WriteUnreachable", Direction::Write, {}, 60000, "Failed to connect to 127.0.4.254 port 9", true, kNotSent},
    {"WriteTimeOut", Direction::Write, {"--fault", "hang"}, 300, "timed out", true, kNotSent},
};

// The label becomes each test's name. gtest needs these names to be unique and made only of
// letters, digits and underscores, and every label here is.
INSTANTIATE_TEST_SUITE_P(Table, TransferExchangeFailure, testing::ValuesIn(kExchangeFailures),
                         [](const testing::TestParamInfo<ExchangeFailure>& info) { return info.param.label; });

// A device may send far more than any settings page; the copy refuses it
// instead of filling the memory.
TEST(TransferCopy, OversizedPageIsRefused) {
  TemporaryFolder folder;
  std::string page = "<html><body>";
  // resize pads with spaces to exactly one byte over kMaxDevicePageBytes, opening tags included,
  // so the smallest refused size is the one tried.
  page.resize(kMaxDevicePageBytes + 1, ' ');
  // The page is written to a file, and the simulator is told to serve that file.
  SimRunner sim({"--listen", "127.0.4.13:0", "--page", folder.Write("big.html", page)});
  FakeEntry configuration("Office", "", false);
  FillEarlierCopy(configuration.Record());
  FakeEntry device("Lobby", sim.HostPort(), true);
  RecordingWindow window;

  FetchFromDevice(configuration, device, window);

  ASSERT_EQ(window.Errors().size(), 1u);
  // The expected text spells the limit out as a number, so it must change together with
  // kMaxDevicePageBytes.
  EXPECT_EQ(window.Errors()[0], kGetFailed + "\"Lobby\" at " + sim.HostPort() + ": Reply larger than 16777216 bytes");
  ExpectEarlierCopyKept(configuration, configuration.Record());
}

// libcurl tells a header line longer than it keeps as running out of memory;
// the user is told what the device sent instead.
TEST(TransferCopy, OverlongHeaderLineIsToldAsSuch) {
  // The scripted server answers with the returned bytes. Its one padded header line holds 200000
  // characters, well over the length the expected message names, and Content-Length 0 leaves only
  // the header at fault.
  ScriptedHttpServer device_("127.0.4.18", [](const std::string&, int) {
    return "HTTP/1.1 200 OK\r\nX-Padding: " + std::string(200000, 'x') + "\r\nContent-Length: 0\r\n\r\n";
  });
  const std::string address = "127.0.4.18:" + std::to_string(device_.Port());
  FakeEntry configuration("Office", "", false);
  FillEarlierCopy(configuration.Record());
  FakeEntry device("Lobby", address, true);
  RecordingWindow window;

  FetchFromDevice(configuration, device, window);

  ASSERT_EQ(window.Errors().size(), 1u);
  EXPECT_EQ(window.Errors()[0],
            kGetFailed + "\"Lobby\" at " + address + ": Reply with a header line longer than 102400 bytes");
  EXPECT_EQ(window.LastStatus(), kNotCopied);
  ExpectEarlierCopyKept(configuration, configuration.Record());
}

// A device that drops the connection half way through a page sent without a
// length: what arrived reads, but is not the whole configuration.
TEST(TransferCopy, PageCutShortIsRefusedAndTheConfigurationKept) {
  const std::string page =
      "<html><body><form><INPUT NAME=a VALUE=1>\r\n<INPUT NAME=b VALUE=2>\r\n<INPUT NAME=c "
      "VALUE=3>\r\n</form></body></html>";
  // The reply has no Content-Length and says Connection: close, so the body ends when the
  // connection does. It stops just before the third input, leaving the form unclosed. page is
  // captured by reference and outlives the server.
  ScriptedHttpServer device_("127.0.4.19", [&](const std::string&, int) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n" +
           page.substr(0, page.find("<INPUT NAME=c"));
  });
  FakeEntry configuration("Office", "", false);
  FillEarlierCopy(configuration.Record());
  FakeEntry device("Lobby", "127.0.4.19:" + std::to_string(device_.Port()), true);
  RecordingWindow window;

  try {
    FetchFromDevice(configuration, device, window);
    // FAIL returns from the test body rather than throwing, so the handler below does not catch
    // it.
    FAIL() << "the cut page was accepted";
  } catch (const VarnelError& error) {
    EXPECT_STREQ(error.what(), "Page cut short: it ends before the end of its form. Try again.");
  }

  // The closing status is set before the exception leaves FetchFromDevice, so the window holds it
  // even though the call threw.
  EXPECT_EQ(window.LastStatus(), kNotCopied + ": its page could not be read");
  ExpectEarlierCopyKept(configuration, configuration.Record());
}

// An address that is not a plain host and port is never used: it may carry
// credentials, which the manager never sends.
TEST(TransferAddress, DeviceWithoutAUsableAddressIsToldSoAndNothingIsSent) {
  SimRunner sim({"--listen", "127.0.4.20:0"});
  const std::string noAddress =
      "Varnel \"Lobby\" has no usable address. Set its address with Edit Details (right click on its icon).";
  // Three addresses that are not a plain host and port: an empty one, one with credentials before
  // the host, and one with a scheme. Each is tried in both directions, six runs in all. The
  // simulator, whose real address the last two contain, must receive nothing.
  for (const std::string& address : {std::string(), "admin:secret@" + sim.HostPort(), "http://" + sim.HostPort()}) {
    for (const Direction direction : {Direction::Copy, Direction::Write}) {
      SCOPED_TRACE(address + (direction == Direction::Copy ? ", copy" : ", write"));
      FakeEntry configuration("Office", "", false);
      FillEarlierCopy(configuration.Record());
      FakeEntry device("Lobby", address, true);
      RecordingWindow window;

      RunTransfer(direction, configuration, device, window);

      const bool copy = direction == Direction::Copy;
      // Exactly one error box, holding only the direction's prefix and the no-address text.
      EXPECT_EQ(window.Errors(), std::vector<std::string>{(copy ? kGetFailed : kPostFailed) + noAddress});
      EXPECT_EQ(window.LastStatus(), copy ? kNotCopied : kNotSent);
      ExpectEarlierCopyKept(configuration, configuration.Record());
    }
  }
  EXPECT_TRUE(sim.HttpRequests().empty());
}

// The page holds an input, but its device type is not recognised. The error reaches the caller,
// while the window already shows the whole copy sequence ending in the failed status.
TEST(TransferCopy, UnreadablePageReachesTheCallerAfterTheFailedStatus) {
  TemporaryFolder folder;
  SimRunner sim(
      {"--listen", "127.0.4.14:0", "--page", folder.Write("nobody.html", "<html><INPUT NAME=a VALUE=1></html>")});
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

  ASSERT_EQ(window.Kinds(), (std::vector<std::string>{"confirm", "status", "busy", "idle", "status"}));
  // In the copy order confirm, status, busy, idle, status, events[1] is the opening status and
  // events[4] the closing one.
  EXPECT_EQ(window.events[1].text, kCopying);
  EXPECT_EQ(window.events[4].text, kNotCopied + ": its page could not be read");
  ExpectEarlierCopyKept(configuration, configuration.Record());
}

// The settings were read, but the file cannot take them: the user is not
// told they are copied, and the icon still holds them for a later save.
TEST(TransferCopy, CopyThatCannotBeWrittenIsNotToldAsDone) {
  SimRunner sim({"--listen", "127.0.4.21:0"});
  FakeEntry configuration("Office", "", false);
  // With saveError set, FakeEntry::SaveEntry throws it instead of counting a save.
  configuration.saveError = "Cannot write file \"Office.Configuration\". No space left on device";
  FakeEntry device("Lobby", sim.HostPort(), true);
  RecordingWindow window;

  try {
    FetchFromDevice(configuration, device, window);
    FAIL() << "the failed save was not raised";
  } catch (const VarnelError& error) {
    EXPECT_STREQ(error.what(), "Cannot write file \"Office.Configuration\". No space left on device");
  }

  EXPECT_EQ(window.LastStatus(), kNotCopied + ": its file could not be written");
  // The settings stay in the entry, marked as changed and as read from a device, so a later save
  // can still write them.
  EXPECT_TRUE(configuration.Changed());
  EXPECT_TRUE(configuration.Record().fromDevice);
}

TEST(TransferWrite, EmptyConfigurationSendsNothingAndTheListErrorReachesTheCaller) {
  SimRunner sim({"--listen", "127.0.4.15:0"});
  FakeEntry configuration("Office", "", false);
  // The kind is set, so the only thing missing is a setting. The expected text is a list index
  // error at 0.
  configuration.Record().deviceKind = DeviceKind::Kiv800;
  FakeEntry device("Lobby", sim.HostPort(), true);
  RecordingWindow window;

  try {
    SendToDevice(configuration, device, window);
    FAIL() << "an empty configuration was sent";
  } catch (const VarnelError& error) {
    EXPECT_STREQ(error.what(), "List index out of bounds (0)");
  }

  ASSERT_EQ(window.Kinds(), (std::vector<std::string>{"confirm", "busy", "status", "status", "idle"}));
  EXPECT_EQ(window.events[2].text, kSending);
  // The write order is confirm, busy, status, status, idle, so events[2] is the opening status and
  // events[3] the closing reason.
  EXPECT_EQ(window.events[3].text, kNotSent + ": it holds no settings; copy a device into it first");
  EXPECT_TRUE(sim.HttpRequests().empty());
}

// A configuration loaded from an old short file does not know its kind, so
// it has no upload path.
TEST(TransferWrite, UnknownKindSendsNothingAndSaysWhy) {
  SimRunner sim({"--listen", "127.0.4.16:0"});
  FakeEntry configuration("Office", "", false);
  // One setting but no kind. Unlike the empty case above, the call returns normally instead of
  // throwing, and the reason names the missing kind.
  AddSetting(configuration.Record(), "A", "1");
  FakeEntry device("Lobby", sim.HostPort(), true);
  RecordingWindow window;

  SendToDevice(configuration, device, window);

  const std::vector<RecordingWindow::Event> expected = {
      {"confirm",
       "Are you sure you want to overwrite your Varnel \"Lobby\" configuration with configuration \"Office\""},
      {"busy", ""},
      {"status", kSending},
      {"status", kNotSent + ": it does not say which kind of device it is for; copy a device into it first"},
      {"idle", ""},
  };
  EXPECT_EQ(window.events, expected);
  EXPECT_TRUE(sim.HttpRequests().empty());
}

TEST(TransferCopy, NewConfigurationTakesItsFirstCopyWithoutAQuestion) {
  SimRunner sim({"--listen", "127.0.4.17:0"});
  FakeEntry configuration("Office", "", false);
  // A new configuration skips the question once, and the first copy clears IsNew and saves at
  // once. The second copy then asks, is refused and sends nothing, so the simulator has seen only
  // the first GET.
  configuration.SetIsNew(true);
  FakeEntry device("Lobby", sim.HostPort(), true);

  RecordingWindow first;
  FetchFromDevice(configuration, device, first);
  EXPECT_EQ(first.Kinds(), (std::vector<std::string>{"status", "busy", "idle", "status"}));
  EXPECT_FALSE(configuration.IsNew());
  EXPECT_EQ(configuration.saves, 1) << "the copy is written at once";
  EXPECT_GT(configuration.Record().settingsList.Count(), 0);

  RecordingWindow second(false);
  FetchFromDevice(configuration, device, second);
  EXPECT_EQ(second.Kinds(), std::vector<std::string>{"confirm"});
  EXPECT_EQ(sim.HttpRequests().size(), 1u);
}

TEST(TransferCopy, FailedFirstCopyStillUsesUpTheFreeQuestion) {
  FakeEntry configuration("Office", "", false);
  // Even when the first copy fails to connect, IsNew is cleared, so the next copy will ask. The
  // configuration is left unchanged.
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
  // Each row pairs an operation with two entries of the same kind and the number expected inside
  // the assertion text. The three operations take the same arguments, so one function pointer fits
  // them all.
  struct Check {
    const char* label;
    bool firstIsDevice;
    bool secondIsDevice;
    bool (*operation)(TransferEntry&, TransferEntry&, TransferWindow&, const TransferTimeouts&);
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
    // Both entries point at kUnreachable, so even a missed assertion reaches no device.
    FakeEntry first("One", kUnreachable, check.firstIsDevice);
    FakeEntry second("Two", kUnreachable, check.secondIsDevice);
    RecordingWindow window;
    try {
      check.operation(first, second, window, {});
      ADD_FAILURE() << "no assertion";
    } catch (const VarnelError& error) {
      EXPECT_EQ(std::string(error.what()),
                "Assertion failure (VarnelGraphic, line " + std::to_string(check.line) + ")");
    }
    // The assertion fires before the window is touched: no question, no status and no cursor
    // change.
    EXPECT_TRUE(window.events.empty());
  }
}

}  // namespace
