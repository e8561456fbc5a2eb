// varnel against the simulated device on loopback (127.0.14.0/24): backup,
// diff, restore, history and revert on one device; backup --all over several
// devices with one stopped; the refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "DeviceHttp.h"
#include "FolderLock.h"
#include "SimRunner.h"
#include "TemporaryFolder.h"
#include "VarnelRun.h"
#include "VarnelTransfer.h"

namespace {

namespace fs = std::filesystem;

// A working folder for varnel, removed with the object.
class Folder {
 public:
  // The temporary folder's path as a string, which is passed to RunVarnel as varnel's working
  // folder.
  std::string Path() const { return folder_.Path().string(); }
  void Write(const std::string& name, const std::string& bytes) const { folder_.Write(name, bytes); }
  // Reads the whole file in binary mode, so CR LF line endings arrive unchanged for exact
  // comparisons. A missing file yields an empty string.
  std::string Read(const std::string& name) const {
    std::ifstream in(folder_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Exists(const std::string& name) const { return fs::exists(folder_ / name); }
  // Writes NAME.Device containing a [Device] section whose IP key holds the given address, with
  // lines ending in CR LF.
  void AddDevice(const std::string& name, const std::string& address) const {
    Write(name + ".Device", "[Device]\r\nIP=" + address + "\r\n");
  }

 private:
  TemporaryFolder folder_{"varnel-cli"};
};

// Posts the body straight to the simulator's upload path, bypassing varnel, so the device changes
// while the stored configuration stays as it was. The TransferTimeouts are built from 2000 and
// 5000.
void PostToSim(const SimRunner& sim, const std::string& body) {
  MakeDeviceHttp(TransferTimeouts{2000, 5000})->Post(sim.Url("/admin/avarnel.kiv"), body);
}

// Counts the logged requests whose text starts with "POST ". Each one is a write that reached the
// simulator.
std::size_t Posts(const SimRunner& sim) {
  std::size_t posts = 0;
  for (const std::string& request : sim.HttpRequests()) posts += request.starts_with("POST ");
  return posts;
}

// Backs up one device, then compares the stored configuration with the live device before and
// after an outside change, then restores it.
TEST(VarnelCommands, BackupDiffRestoreAgainstTheDevice) {
  Folder folder;
  // Port 0 lets the system choose a free port. HostPort then reports the address and port actually
  // bound, and AddDevice stores them.
  SimRunner sim({"--listen", "127.0.14.1:0", "--kind", "kiv800"});
  folder.AddDevice("office", sim.HostPort());

  VarnelResult backup = RunVarnel(folder.Path(), {"backup", "office"});
  ASSERT_EQ(backup.status, 0) << backup.err;
  EXPECT_EQ(backup.err, "varnel: Varnel \"office\" copied to configuration \"office\"\n");
  const std::string stored = folder.Read("office.Configuration");
  // rfind from position 0 acts as a starts-with test: the stored file must begin with the Device=1
  // line.
  EXPECT_EQ(stored.rfind("Device=1\r\n", 0), 0u) << stored;
  EXPECT_NE(stored.find("\r\nP47=sip.example.net\r\n"), std::string::npos) << stored;

  const std::string deviceLabel = "Varnel \"office\" (" + sim.HostPort() + ")";
  // The configuration: and device: prefixes say which kind of object each name means. Here
  // "office" names both, and without the prefixes varnel refuses (see Refusals).
  VarnelResult same = RunVarnel(folder.Path(), {"diff", "configuration:office", "device:office"});
  EXPECT_EQ(same.status, 0) << same.err;
  EXPECT_EQ(same.out, "< configuration \"office\"\n> " + deviceLabel + "\n= same settings\n");

  // Someone changes the device behind the manager's back.
  PostToSim(sim, "P47=sip2.example.net&P57=8&P3=Lobby+Phone");
  VarnelResult changed = RunVarnel(folder.Path(), {"diff", "configuration:office", "device:office"});
  // diff exits 0 when the settings are equal and 1 when they differ.
  EXPECT_EQ(changed.status, 1) << changed.err;
  // The changes are expected in the order P47, P3, P57, not in the posted order P47, P57, P3. P57
  // is shown by its option labels, not by the codes 0 and 8.
  EXPECT_EQ(changed.out, "< configuration \"office\"\n> " + deviceLabel +
                             "\n"
                             "~ P47: \"sip.example.net\" -> \"sip2.example.net\"\n"
                             "~ P3: \"Front Desk\" -> \"Lobby Phone\"\n"
                             "~ P57: \"PCMU\" -> \"PCMA\"\n");
  VarnelResult changedJson = RunVarnel(folder.Path(), {"diff", "--json", "configuration:office", "device:office"});
  EXPECT_EQ(changedJson.status, 1);
  const nlohmann::json document = nlohmann::json::parse(changedJson.out);
  EXPECT_EQ(document["equal"], false);
  // Element 2 is the P57 change. For each side the JSON holds both the label shown and the code
  // that would be sent.
  EXPECT_EQ(document["differences"][2],
            nlohmann::json::parse(
                R"({"name":"P57","left":{"value":"PCMU","sends":"0"},"right":{"value":"PCMA","sends":"8"}})"));

  // --yes answers the overwrite question. Without it, and with no terminal, the restore is refused
  // (see Refusals).
  VarnelResult restore = RunVarnel(folder.Path(), {"restore", "office", "office", "--yes"});
  EXPECT_EQ(restore.status, 0) << restore.err;
  EXPECT_EQ(restore.err, "varnel: Configuration \"office\" copied to Varnel \"office\"\n");
  VarnelResult again = RunVarnel(folder.Path(), {"diff", "configuration:office", "device:office"});
  EXPECT_EQ(again.status, 0) << again.out;
  // A restore only sends to the device, so the stored file must stay byte-for-byte the same as
  // after the backup.
  EXPECT_EQ(folder.Read("office.Configuration"), stored) << "a restore writes no file";
}

TEST(VarnelCommands, HistoryShowAndRevert) {
  Folder folder;
  SimRunner sim({"--listen", "127.0.14.2:0", "--kind", "kiv800"});
  folder.AddDevice("office", sim.HostPort());
  // The first backup creates "kept". After P47 is changed, the second backup keeps the first file
  // as a version. The third backup finds nothing new, so exactly one version is expected.
  ASSERT_EQ(RunVarnel(folder.Path(), {"backup", "office", "kept"}).status, 0);
  const std::string first = folder.Read("kept.Configuration");
  PostToSim(sim, "P47=sip2.example.net");
  ASSERT_EQ(RunVarnel(folder.Path(), {"backup", "office", "kept"}).status, 0);
  ASSERT_EQ(RunVarnel(folder.Path(), {"backup", "office", "kept"}).status, 0);  // nothing new to keep
  const std::string second = folder.Read("kept.Configuration");
  ASSERT_NE(first, second);

  VarnelResult history = RunVarnel(folder.Path(), {"history", "kept", "--json"});
  ASSERT_EQ(history.status, 0) << history.err;
  const nlohmann::json versions = nlohmann::json::parse(history.out)["versions"];
  ASSERT_EQ(versions.size(), 1u) << history.out;
  // The version stamp is also the file name under history/kept/.
  const std::string stamp = versions[0]["version"];
  EXPECT_EQ(folder.Read("history/kept/" + stamp + ".Configuration"), first);

  // "~1" selects a kept version by position. With one version kept, it is the first backup, which
  // still has the old P47.
  VarnelResult show = RunVarnel(folder.Path(), {"show", "kept@~1"});
  EXPECT_EQ(show.status, 0) << show.err;
  EXPECT_NE(show.out.find("\nP47 = \"sip.example.net\"\n"), std::string::npos) << show.out;
  EXPECT_NE(show.out.find("\nP57 = \"PCMU\" (sends 0)\n"), std::string::npos) << show.out;
  // rfind from 0 checks that show's output begins with the device line.
  EXPECT_EQ(show.out.rfind("Device: KIV-800\n", 0), 0u) << show.out;

  VarnelResult versionDiff = RunVarnel(folder.Path(), {"diff", "kept@" + stamp, "kept"});
  EXPECT_EQ(versionDiff.status, 1);
  EXPECT_NE(versionDiff.out.find("~ P47: \"sip.example.net\" -> \"sip2.example.net\"\n"), std::string::npos)
      << versionDiff.out;

  // Only the first 15 characters of the stamp are given, so revert has to accept a shortened stamp
  // that still picks out one version.
  VarnelResult revert = RunVarnel(folder.Path(), {"revert", "kept@" + stamp.substr(0, 15)});
  EXPECT_EQ(revert.status, 0) << revert.err;
  EXPECT_EQ(folder.Read("kept.Configuration"), first);
  VarnelResult after = RunVarnel(folder.Path(), {"history", "kept", "--json"});
  const nlohmann::json afterVersions = nlohmann::json::parse(after.out)["versions"];
  // After the revert there are two versions, because the file the revert replaced is kept too.
  // That newest version is at index 0.
  ASSERT_EQ(afterVersions.size(), 2u);
  EXPECT_EQ(folder.Read("history/kept/" + afterVersions[0]["version"].get<std::string>() + ".Configuration"), second)
      << "the version a revert replaces is kept too";
}

// Starts five simulators on separate loopback addresses and writes a device file dev1 to dev5 for
// each.
TEST(VarnelCommands, BackupAllGoesOnPastAStoppedDeviceAndNamesIt) {
  Folder folder;
  std::vector<std::unique_ptr<SimRunner>> sims;
  for (int i = 1; i <= 5; ++i) {
    sims.push_back(std::make_unique<SimRunner>(
        std::vector<std::string>{"--listen", "127.0.14." + std::to_string(10 + i) + ":0", "--kind", "kiv800"}));
    folder.AddDevice("dev" + std::to_string(i), sims.back()->HostPort());
  }
  // sims[2] is dev3, because the devices are numbered from 1. It is stopped, so its backup cannot
  // connect.
  sims[2]->Stop();

  // One failed device makes backup --all exit 1, but the other four are still copied.
  VarnelResult all = RunVarnel(folder.Path(), {"backup", "--all", "-j", "4", "--json"});
  EXPECT_EQ(all.status, 1) << all.err;
  // Only the text up to host:port is matched. The connection error that follows it is not fixed.
  EXPECT_NE(all.err.find("varnel: Varnel \"dev3\" not copied to configuration \"dev3\" (Unable to get configuration "
                         "from Varnel \"dev3\": \"dev3\" at " +
                         sims[2]->HostPort() + ": "),
            std::string::npos)
      << all.err;
  EXPECT_NE(all.err.find("varnel: backup: 4 of 5 devices copied; failed: \"dev3\"\n"), std::string::npos) << all.err;
  const nlohmann::json document = nlohmann::json::parse(all.out);
  EXPECT_EQ(document["failed"], nlohmann::json::parse(R"(["dev3"])"));
  for (int i = 1; i <= 5; ++i) {
    const std::string name = "dev" + std::to_string(i);
    EXPECT_EQ(folder.Exists(name + ".Configuration"), i != 3) << name;
    // results[i - 1] holds device devi, so the results keep device order.
    EXPECT_EQ(document["results"][i - 1]["copied"], i != 3) << name;
  }
}

// Each refused command must fail with the expected status and message, must send nothing to the
// device and must leave files alone. varnel must also respect another holder of the folder lock.
TEST(VarnelCommands, Refusals) {
  Folder folder;
  SimRunner sim({"--listen", "127.0.14.3:0", "--kind", "kiv800"});
  folder.AddDevice("office", sim.HostPort());
  // An address with user information in it, which varnel is expected to reject as having no usable
  // address.
  folder.AddDevice("nowhere", "user:secret@127.0.14.3");
  ASSERT_EQ(RunVarnel(folder.Path(), {"backup", "office"}).status, 0);
  // A configuration line without '=', used to check that varnel refuses to load the file and
  // leaves it untouched.
  folder.Write("broken.Configuration", "no equals sign\r\n");

  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;  // the start of stderr
  };
  // err is matched as a substring, so the empty string in the last case checks only the status.
  // Usage errors exit 2 and failed operations exit 1.
  const std::vector<Case> cases = {
      {{"restore", "office", "office"},
       1,
       "varnel: Configuration \"office\" not copied to Varnel \"office\" (Are you sure you want to overwrite your "
       "Varnel \"office\" configuration with configuration \"office\"?: Not asked, as there is no terminal; give "
       "--yes to answer yes)"},
      {{"diff", "office", "office"},
       2,
       "varnel: \"office\" names both a configuration and a Varnel; write configuration:office or device:office\n"},
      {{"diff", "configuration:office", "missing"},
       2,
       "varnel: There is no configuration or Varnel \"missing\" in .\n"},
      {{"diff", "office@~1", "configuration:office"},
       2,
       "varnel: Configuration \"office\" has no version \"~1\" (it has 0 kept versions)\n"},
      {{"backup", "missing"}, 1, "varnel: There is no Varnel \"missing\" in . (no file missing.Device)\n"},
      {{"backup", "office", "broken"},
       1,
       "varnel: Configuration \"broken\" could not be loaded from broken.Configuration: Missing \"=\"; the file is "
       "left as it is\n"},
      {{"backup", "nowhere"},
       1,
       "varnel: Varnel \"nowhere\" not copied to configuration \"nowhere\" (Unable to get configuration from Varnel "
       "\"nowhere\": Varnel \"nowhere\" has no usable address."},
      {{"revert", "office"}, 1, "varnel: Say which version to revert to: office@VERSION"},
      {{"backup"}, 2, "give DEVICE or --all"},
      {{"frobnicate"}, 2, ""},
  };
  for (const Case& c : cases) {
    const VarnelResult result = RunVarnel(folder.Path(), c.args);
    EXPECT_EQ(result.status, c.status) << c.args[0] << " " << result.err;
    EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
  }
  // Checked after every case: the restore without --yes must not have posted, and none of the
  // other refusals sent a write either.
  EXPECT_EQ(Posts(sim), 0u) << "nothing was sent without the answer yes";
  // With --json, a failure is written to stdout as {"error": ...}, without the "varnel: " prefix
  // or the trailing newline.
  const VarnelResult jsonFailure = RunVarnel(folder.Path(), {"backup", "missing", "--json"});
  EXPECT_EQ(jsonFailure.status, 1);
  EXPECT_EQ(nlohmann::json::parse(jsonFailure.out),
            nlohmann::json({{"error", "There is no Varnel \"missing\" in . (no file missing.Device)"}}));
  // The failed backup into "broken" left the broken file exactly as it was written.
  EXPECT_EQ(folder.Read("broken.Configuration"), "no equals sign\r\n");

  // The window (here: a lock of this process) holds the folder.
  FolderLock window(folder.Path(), "VarnelManager");
  // TryLock makes this test process the holder, so the message must name VarnelManager and this
  // test's own PID.
  ASSERT_TRUE(window.TryLock());
  const VarnelResult locked = RunVarnel(folder.Path(), {"backup", "office"});
  EXPECT_EQ(locked.status, 1);
  EXPECT_EQ(locked.err, "varnel: The working folder . is in use by VarnelManager (process " +
                            std::to_string(::getpid()) + "). Close it first, or start varnel in another folder.\n");
  // A diff only reads, so it still succeeds while another process holds the lock.
  EXPECT_EQ(RunVarnel(folder.Path(), {"diff", "configuration:office", "device:office"}).status, 0)
      << "reading needs no lock";

  const VarnelResult version = RunVarnel(folder.Path(), {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "varnel 2.0\n");
}

}  // namespace
