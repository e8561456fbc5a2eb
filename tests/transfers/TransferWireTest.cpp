// What the device receives from the transfers, byte for byte.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "SimRunner.h"
#include "TemporaryFolder.h"
#include "TransferFakes.h"

namespace {

using namespace std::chrono_literals;

// A KIV-800 page (bare body tag) whose password field carries a value, as a
// device may well send it.
const std::string kKiv800Page =
    "<html><head><title>Advanced</title></head>\r\n<body>\r\n"
    "<form method=post action=\"/admin/avarnel.kiv\">\r\n"
    "<INPUT TYPE=text NAME=\"SIP_Proxy\" SIZE=32 VALUE=\"sip.example.net\">\r\n"
    "<INPUT TYPE=password NAME=\"Admin_Password\" VALUE=\"hunter2\">\r\n"
    "<SELECT NAME=\"Codec\"><OPTION VALUE=\"0\">G711</OPTION><OPTION VALUE=\"1\" SELECTED>G729</OPTION></SELECT>\r\n"
    "<INPUT TYPE=submit VALUE=\"Save\">\r\n"
    "</form></body></html>\r\n";

// Sorts a copy so that expected header lists line up with SplitRequest's sorted headers.
std::vector<std::string> Sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The exact header set of a copy's GET; any extra or missing header fails the comparison.
std::vector<std::string> GetHeaders(const std::string& host) {
  return Sorted({"Host: " + host, "Accept: text/html, */*", "Accept-Encoding: identity", kUserAgent});
}

// A POST adds the body length and keep-alive to the GET's headers. The length is the body's byte
// count, zero bytes included.
std::vector<std::string> PostHeaders(const std::string& host, size_t bodyLength) {
  return Sorted({"Host: " + host, "Accept: text/html, */*", "Accept-Encoding: identity", kUserAgent,
                 "Content-Length: " + std::to_string(bodyLength), "Connection: keep-alive"});
}

// Waits up to two seconds for the expected count, then returns whatever arrived; callers assert
// the count themselves.
std::vector<std::string> RequestsOf(const SimRunner& sim, size_t expected) {
  sim.WaitForHttpRequests(expected, 2s);
  return sim.HttpRequests();
}

TEST(TransferWire, CopyFromDeviceSendsThePlainGetAndFillsTheConfiguration) {
  TemporaryFolder folder;
  SimRunner sim({"--listen", "127.0.4.1:0", "--page", folder.Write("page.html", kKiv800Page)});
  FakeEntry configuration("Office", "", false);
  FakeEntry device("Lobby", sim.HostPort(), true);
  RecordingWindow window;

  // With the configuration first and the device second, TransferSettings copies from the device,
  // as the GET and the events show.
  TransferSettings(configuration, device, window);

  const std::vector<std::string> requests = RequestsOf(sim, 1);
  ASSERT_EQ(requests.size(), 1u);
  const ReceivedRequest get = SplitRequest(requests[0]);
  EXPECT_EQ(get.requestLine, "GET /admin/advanced HTTP/1.1");
  EXPECT_EQ(get.headers, GetHeaders(sim.HostPort()));
  EXPECT_EQ(get.body, "");

  const std::vector<RecordingWindow::Event> expected = {
      {"confirm", "Are you sure you want to overwrite your Varnel \"Office\" configuration"},
      {"status", "Copying Varnel \"Lobby\" to configuration \"Office\""},
      {"busy", ""},
      {"idle", ""},
      {"status", "Varnel \"Lobby\" copied to configuration \"Office\""},
  };
  EXPECT_EQ(window.events, expected);
  VarnelSettings& record = configuration.Record();
  EXPECT_EQ(configuration.saves, 1) << "the copy is written before the user is told it is done";
  EXPECT_FALSE(configuration.Changed());
  EXPECT_TRUE(record.fromDevice);
  EXPECT_EQ(record.deviceKind, DeviceKind::Kiv800);
  // The three named fields become settings; the submit input has no name. Codec holds the text of
  // the selected option, not its value.
  ASSERT_EQ(record.settingsList.Count(), 3);
  EXPECT_EQ(record.FindSetting("SIP_Proxy")->value, "sip.example.net");
  EXPECT_EQ(record.FindSetting("Codec")->value, "G729");
}

struct UploadCase {
  DeviceKind deviceKind;
  const char* simKind;
  const char* path;
};

void PrintTo(const UploadCase& upload, std::ostream* out) { *out << upload.simKind; }

class TransferUpload : public testing::TestWithParam<UploadCase> {};

// The body carries a zero byte and a byte above 127: the POST must send
// exactly these bytes, not stop at the zero.
TEST_P(TransferUpload, WriteToDevicePostsTheExactBodyToTheKindsPath) {
  const UploadCase& upload = GetParam();
  SimRunner sim({"--listen", "127.0.4.2:0", "--kind", upload.simKind});
  FakeEntry configuration("Office", "", false);
  FakeEntry device("Lobby", sim.HostPort(), true);
  VarnelSettings& record = configuration.Record();
  record.deviceKind = upload.deviceKind;
  AddSetting(record, "Device", "2");
  AddSetting(record, "Name", "a b&c");
  // The length constructor keeps the zero byte; a bare literal would end the string there.
  AddSetting(record, "Raw", std::string("x\0\xE9y", 4));
  AddSetting(record, "Codec", "g729", {"G711=0", "G729=1"});
  RecordingWindow window;

  // With the device first, TransferSettings writes the configuration to it.
  TransferSettings(device, configuration, window);

  // The "Device" setting is left out of the body. The space becomes + and the & becomes %26, the
  // raw bytes go unescaped, and "g729" is sent as 1, the value of its G729 option.
  const std::string body = "Name=a+b%26c&Raw=" + std::string("x\0\xE9y", 4) + "&Codec=1";
  const std::vector<std::string> requests = RequestsOf(sim, 1);
  ASSERT_EQ(requests.size(), 1u);
  const ReceivedRequest post = SplitRequest(requests[0]);
  // The POST uses HTTP/1.0, while the copy's GET uses HTTP/1.1.
  EXPECT_EQ(post.requestLine, std::string("POST ") + upload.path + " HTTP/1.0");
  EXPECT_EQ(post.headers, PostHeaders(sim.HostPort(), body.size()));
  EXPECT_EQ(post.body, body);

  const std::vector<RecordingWindow::Event> expected = {
      {"confirm",
       "Are you sure you want to overwrite your Varnel \"Lobby\" configuration with configuration \"Office\""},
      {"busy", ""},
      {"status", "Copying configuration \"Office\" to Varnel \"Lobby\""},
      {"status", "Configuration \"Office\" copied to Varnel \"Lobby\""},
      {"idle", ""},
  };
  EXPECT_EQ(window.events, expected);
  EXPECT_FALSE(configuration.Changed());
  // The write leaves the record as it was, with all four settings.
  EXPECT_EQ(record.settingsList.Count(), 4);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TransferUpload,
                         testing::Values(UploadCase{DeviceKind::Kiv800, "kiv800", "/admin/avarnel.kiv"},
                                         UploadCase{DeviceKind::Qb4, "qb4", "/admin/halvorn.pbp"}));

// The device's page may show a password; the copy keeps the field without its
// value and the write sends the field empty.
TEST(TransferWire, NoPasswordValueEverLeavesTheManager) {
  TemporaryFolder folder;
  SimRunner sim({"--listen", "127.0.4.3:0", "--page", folder.Write("page.html", kKiv800Page)});
  FakeEntry configuration("Office", "", false);
  // IsNew spares the question, so the copy runs before the write without asking.
  configuration.SetIsNew(true);
  FakeEntry device("Lobby", sim.HostPort(), true);
  RecordingWindow window;

  FetchFromDevice(configuration, device, window);
  ASSERT_NE(configuration.Record().FindSetting("Admin_Password"), nullptr);
  EXPECT_EQ(configuration.Record().FindSetting("Admin_Password")->value, "");
  SendToDevice(configuration, device, window);

  const std::vector<std::string> requests = RequestsOf(sim, 2);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(SplitRequest(requests[1]).body, "SIP_Proxy=sip.example.net&Admin_Password=&Codec=1");
  // Neither request, GET or POST, carries the password value the page showed.
  for (const std::string& request : requests) EXPECT_EQ(request.find("hunter2"), std::string::npos);
  EXPECT_TRUE(window.Errors().empty());
}

// A proxy named in the environment must not come between the manager and the
// device: the request still goes straight to the device's address.
TEST(TransferWire, ProxySettingsOfTheEnvironmentAreIgnored) {
  SimRunner sim({"--listen", "127.0.4.5:0"});
  FakeEntry configuration("Office", "", false);
  FakeEntry device("Lobby", sim.HostPort(), true);
  RecordingWindow window;
  // Nothing listens at the proxy's address.
  setenv("http_proxy", "http://127.0.4.250:9", 1);
  setenv("ALL_PROXY", "http://127.0.4.250:9", 1);

  FetchFromDevice(configuration, device, window);
  // The variables are removed right after the fetch, before any check can end the test, so later
  // tests do not inherit them.
  unsetenv("http_proxy");
  unsetenv("ALL_PROXY");

  EXPECT_TRUE(window.Errors().empty());
  ASSERT_EQ(RequestsOf(sim, 1).size(), 1u);
  EXPECT_EQ(SplitRequest(sim.HttpRequests()[0]).requestLine, "GET /admin/advanced HTTP/1.1");
}

// Port 80 needs privilege outside a namespace of our own, so this part runs
// in a fresh network namespace where the test may bind it.
void CheckDefaultPort() {
  // Both address forms go to one simulator. Each pass adds a GET and a POST, so the expected count
  // grows by two, and the last two requests belong to the current form.
  SimRunner sim({"--listen", "127.0.4.4:80"});
  struct AddressCase {
    const char* typed;
    const char* host;
  };
  const std::array<AddressCase, 2> cases = {{{"127.0.4.4", "127.0.4.4"}, {"127.0.4.4:80", "127.0.4.4"}}};
  size_t expectedRequests = 0;
  for (const AddressCase& address : cases) {
    SCOPED_TRACE(address.typed);
    FakeEntry configuration("Office", "", false);
    FakeEntry device("Lobby", address.typed, true);
    RecordingWindow window;
    FetchFromDevice(configuration, device, window);
    SendToDevice(configuration, device, window);
    EXPECT_TRUE(window.Errors().empty());
    expectedRequests += 2;
    const std::vector<std::string> requests = RequestsOf(sim, expectedRequests);
    ASSERT_EQ(requests.size(), expectedRequests);
    const ReceivedRequest get = SplitRequest(requests[expectedRequests - 2]);
    const ReceivedRequest post = SplitRequest(requests[expectedRequests - 1]);
    EXPECT_EQ(get.requestLine, "GET /admin/advanced HTTP/1.1");
    EXPECT_EQ(get.headers, GetHeaders(address.host));
    EXPECT_EQ(post.requestLine, "POST /admin/avarnel.kiv HTTP/1.0");
    // The length is taken from the received body, since the body depends on what the copy read.
    EXPECT_EQ(post.headers, PostHeaders(address.host, post.body.size()));
  }
}

// Collects the inner run's output so it can be shown when the outer checks fail.
std::string ReadAll(const std::string& path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(TransferWire, DefaultPortLeavesThePortOutOfHost) {
  // In the inner run the marker variable is set, so the real checks run directly.
  if (std::getenv("KIV_TRANSFERS_IN_NETNS") != nullptr) {
    CheckDefaultPort();
    return;
  }
  // Probes whether an unprivileged network namespace can be made here; where it cannot, the test
  // skips instead of failing.
  if (std::system("unshare -rn true >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "cannot make a network namespace here (unshare -rn)";
  }
  TemporaryFolder folder;
  const std::string output = folder.Write("inner.txt", "");
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  // The inner shell brings up loopback in the new namespace and runs this same binary, filtered to
  // this one test, with the marker set. "$0" is the binary's path, and all output goes to the
  // file.
  const std::string command =
      "KIV_TRANSFERS_IN_NETNS=1 unshare -rn sh -c 'ip link set lo up && exec \"$0\" "
      "--gtest_filter=TransferWire.DefaultPortLeavesThePortOutOfHost' '" +
      self + "' >'" + output + "' 2>&1";
  const int status = std::system(command.c_str());
  const std::string inner = ReadAll(output);
  EXPECT_EQ(status, 0) << inner;
  // Exit status zero alone is not enough, since a skipped or filtered-out test also exits zero.
  // The output must show that one test passed.
  EXPECT_NE(inner.find("[  PASSED  ] 1 test"), std::string::npos) << inner;
}

}  // namespace
