/*
 * Tests how VarnelSettings loads and saves a configuration file. Loading reads lines ended by
 * CRLF, LF or CR, each a percent-escaped name=value pair with an optional list of options
 * separated by '|'. The device kind is taken from a first Device= line, with different outcomes
 * for short files and for files of eleven lines. A failed load raises VarnelError and keeps what
 * the cases list. Saving writes only a record whose fromDevice is set and leaves the old file
 * whole on failure. Later tests compare DeferredSettings with an eager load and check FindSetting
 * and LoadsWithoutError.
 */
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "ConfigurationFile.h"
#include "DeferredSettings.h"
#include "ModelTestSupport.h"
#include "StringList.h"

namespace {

using namespace std::string_literals;

// Returns the given first line followed by k1=1 through k10=10, eleven CRLF lines in all, the
// length at which the cases treat a file as long.
std::string ElevenLinesAfter(const std::string& first) {
  std::string text = first + "\r\n";
  for (int i = 1; i <= 10; ++i) text += "k" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
  return text;
}

// Gives the Describe text expected for k1..count, one LF-ended line each, matching the settings
// that ElevenLinesAfter writes.
std::string SettingsDescribed(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "k" + std::to_string(i) + "=" + std::to_string(i) + "\n";
  return text;
}

// Each test gets a fresh temporary folder. file is the path of a configuration inside it and does
// not exist until a test writes it.
class ConfigurationFile : public testing::Test {
 protected:
  TemporaryFolder folder;
  std::string file = (folder / "Office.Configuration").string();
};

struct LoadCase {
  const char* what;
  std::string bytes;
  DeviceKind kind;
  std::string settings;
};

TEST_F(ConfigurationFile, LoadsSettingsKindAndOptions) {
  // Device=2 plus k1 to k9 makes ten lines, one short of ElevenLinesAfter.
  std::string tenLines = "Device=2\r\n";
  for (int i = 1; i <= 9; ++i) tenLines += "k" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";

  // Worked cases: "Device=258" keeps 258 & 0xFF = 2, the Qb4 line; the Device line itself always
  // stays in the settings list; a trailing empty option ("D=v|a=1|") is dropped, while an empty
  // option between bars ("C=v||x=1") is kept; '+' reads as a space and %XX as its byte; a zero
  // byte ends reading, so c=3 is never loaded.
  const LoadCase cases[] = {
      {"ten lines take the kind", tenLines, DeviceKind::Qb4, "Device=2\n" + SettingsDescribed(9)},
      {"eleven lines take the kind", ElevenLinesAfter("Device=2"), DeviceKind::Qb4,
       "Device=2\n" + SettingsDescribed(10)},
      {"one setting after the kind line", "Device=1\r\nA=x\r\n", DeviceKind::Kiv800, "Device=1\nA=x\n"},
      {"short file keeps the low 8 bits too", "Device=258\r\n", DeviceKind::Qb4, "Device=258\n"},
      {"short file whose kind is no integer loads as before", "Device=two\r\nA=1\r\n", DeviceKind::Unknown,
       "Device=two\nA=1\n"},
      {"short file with device= in lower case", "device=2\r\nA=1\r\n", DeviceKind::Unknown, "device=2\nA=1\n"},
      {"device= in lower case is a setting", ElevenLinesAfter("device=2"), DeviceKind::Kiv800,
       "device=2\n" + SettingsDescribed(10)},
      {"kind keeps its low 8 bits", ElevenLinesAfter("Device=258"), DeviceKind::Qb4,
       "Device=258\n" + SettingsDescribed(10)},
      {"old file without Device line", ElevenLinesAfter("old=x"), DeviceKind::Kiv800,
       "old=x\n" + SettingsDescribed(10)},
      {"empty value, empty and odd option lists", "A=\r\nB=|\r\nC=v||x=1\r\nD=v|a=1|\r\nE=w|abc\r\n",
       DeviceKind::Unknown, "A=\nB= []\nC=v [=|x=1]\nD=v [a=1]\nE=w [=abc]\n"},
      {"decodes names, values and options", "a%3Db=x%7Cy+z%0D%0A|T%3D=%25\r\n", DeviceKind::Unknown,
       "a=b=x|y z\r\n [T==%]\n"},
      {"LF and CR line ends", "a=1\nb=2\rc=3", DeviceKind::Unknown, "a=1\nb=2\nc=3\n"},
      {"reading stops at a zero byte", "a=1\r\nb=\0\r\nc=3\r\n"s, DeviceKind::Unknown, "a=1\nb=\n"},
      {"high bytes pass through", "\xE9=\xFF\r\n", DeviceKind::Unknown, "\xE9=\xFF\n"},
      {"empty file", "", DeviceKind::Unknown, ""},
  };
  for (const auto& c : cases) {
    WriteBytes(file, c.bytes);
    VarnelSettings record;
    // fromDevice is set before each load to show that a successful load always clears it.
    record.fromDevice = true;
    record.LoadConfiguration(file);
    EXPECT_EQ(record.deviceKind, c.kind) << c.what;
    EXPECT_EQ(Describe(record.settingsList), c.settings) << c.what;
    EXPECT_FALSE(record.fromDevice) << c.what;
  }
}

TEST_F(ConfigurationFile, LoadedSettingsCarryTheirNameAndNoSize) {
  WriteBytes(file, "Na%2Bme=v\r\n");
  VarnelSettings record;
  record.LoadConfiguration(file);
  // The lookup uses a different case and the decoded '+', while the stored name keeps the case
  // from the file with %2B decoded.
  const Setting* setting = record.FindSetting("NA+ME");
  ASSERT_NE(setting, nullptr);
  EXPECT_EQ(setting->name, "Na+me");
  EXPECT_EQ(setting->size, 0);
  EXPECT_EQ(setting->options, nullptr);
}

// kindAfter and settingsAfter are the record's state after the load has thrown.
struct LoadFailure {
  const char* what;
  std::string bytes;  // empty: no file at all
  std::string message;
  DeviceKind kindAfter;
  std::string settingsAfter;
};

// In every case the error leaves fromDevice set. A missing file or a non-integer kind in a long
// file empties the list but keeps Qb4. A bad line keeps the settings read before it, and the kind
// becomes Kiv800 only where a Device=1 line preceded the fault.
TEST_F(ConfigurationFile, LoadFailuresReportAndKeepWhatTheyShould) {
  const LoadFailure cases[] = {
      {"missing file", "", "Cannot open file \"" + file + "\". No such file or directory", DeviceKind::Qb4, ""},
      {"kind not an integer", ElevenLinesAfter("Device=two"), "'two' is not a valid integer value", DeviceKind::Qb4,
       ""},
      {"line without =", "Device=1\r\na=1\r\nbroken\r\nc=3\r\n", "Missing \"=\"", DeviceKind::Kiv800,
       "Device=1\na=1\n"},
      {"empty line", ElevenLinesAfter("Device=1") + "\r\nz=1\r\n", "Missing \"=\"", DeviceKind::Kiv800,
       "Device=1\n" + SettingsDescribed(10)},
      {"escape cut short", "a=1\r\nb=%4\r\n", "Invalid hex digit", DeviceKind::Qb4, "a=1\n"},
      {"bad escape in an option", "a=1\r\nb=x|y=%G1\r\n", "Invalid hex digit", DeviceKind::Qb4, "a=1\n"},
  };
  for (const auto& c : cases) {
    // The file is removed so that the "missing file" case, whose bytes are empty, finds no file.
    // Every other case rewrites it.
    std::filesystem::remove(file);
    if (!c.bytes.empty()) WriteBytes(file, c.bytes);
    VarnelSettings record;
    // A prior setting, kind Qb4 and fromDevice make visible what the failing load clears and what
    // it keeps.
    AddSetting(record, "before", "x");
    record.deviceKind = DeviceKind::Qb4;
    record.fromDevice = true;
    try {
      record.LoadConfiguration(file);
      ADD_FAILURE() << "no error: " << c.what;
    } catch (const VarnelError& e) {
      EXPECT_EQ(e.what(), c.message) << c.what;
    }
    EXPECT_EQ(record.deviceKind, c.kindAfter) << c.what;
    EXPECT_EQ(Describe(record.settingsList), c.settingsAfter) << c.what;
    EXPECT_TRUE(record.fromDevice) << c.what;
  }

  VarnelSettings record;
  try {
    // Opening a directory succeeds but reading it fails, hence the "Cannot read" message rather
    // than "Cannot open".
    record.LoadConfiguration(folder.Path().string());
    ADD_FAILURE() << "a folder loaded";
  } catch (const VarnelError& e) {
    EXPECT_EQ(e.what(), "Cannot read file \"" + folder.Path().string() + "\". Is a directory");
  }
}

// Kind Qb4 is written as the first line, Device=2. Spaces become '+', and CR, LF, '%' and the zero
// byte become %XX.
TEST_F(ConfigurationFile, SavesTheDocumentedLines) {
  VarnelSettings record;
  record.fromDevice = true;
  record.deviceKind = DeviceKind::Qb4;
  AddSetting(record, "A", "x y");
  AddDropDown(record, "B", "On", {"On=1", "Off=0"});
  AddSetting(record, "X", "1");
  // The line expected for this setting is "X=1", a second copy of the first X, so a
  // case-insensitive duplicate is written from the earlier match.
  AddSetting(record, "x", "2");  // written from the first X
  // The expected "D=a|A=1|a=1|=" shows each option written with its own text and the value of the
  // first option whose text matches ignoring case. So a=2 comes out as a=1, and the bare b has no
  // text and no match, so it comes out as a lone "=".
  AddDropDown(record, "D", "a", {"A=1", "a=2", "b"});
  AddSetting(record, "Multi line", "l1\r\nl2");
  AddDropDown(record, "E", "", {"t\n=v\r"});
  AddSetting(record, "", "50%");
  AddSetting(record, "nul", "a\0b"s);
  record.SaveConfiguration(file);
  EXPECT_EQ(ReadBytes(file),
            "Device=2\r\n"
            "A=x+y\r\n"
            "B=On|On=1|Off=0\r\n"
            "X=1\r\n"
            "X=1\r\n"
            "D=a|A=1|a=1|=\r\n"
            "Multi+line=l1%0D%0Al2\r\n"
            "E=|t%0A=v%0D\r\n"
            "=50%25\r\n"
            "nul=a%00b\r\n");
  // Saving leaves fromDevice as it was.
  EXPECT_TRUE(record.fromDevice);
  EXPECT_EQ(folder.FileCount(), 1);  // no temporary file left behind
}

// fresh never had fromDevice set, so no file is created. A loaded record has fromDevice cleared,
// so saving it leaves the old bytes even after a setting is added.
TEST_F(ConfigurationFile, SavingWithoutADeviceReadTouchesNothing) {
  VarnelSettings fresh;
  AddSetting(fresh, "a", "1");
  fresh.SaveConfiguration(file);
  EXPECT_FALSE(std::filesystem::exists(file));

  WriteBytes(file, "Device=1\r\nold=1\r\n");
  VarnelSettings loaded;
  loaded.LoadConfiguration(file);
  AddSetting(loaded, "new", "2");
  loaded.SaveConfiguration(file);
  EXPECT_EQ(ReadBytes(file), "Device=1\r\nold=1\r\n");
}

TEST_F(ConfigurationFile, SaveThenLoadKeepsEveryByte) {
  VarnelSettings saved;
  saved.fromDevice = true;
  saved.deviceKind = DeviceKind::Kiv800;
  std::string allBytes;
  // Every byte value from 0 to 255 appears in names, values and options. This forces escaping of
  // '|', '=', '%', '+', CR, LF and the zero byte.
  for (int b = 0; b < 256; ++b) allBytes += static_cast<char>(b);
  // Twelve settings plus the drop-down give a long file whose first line is Device=1.
  for (int i = 0; i < 12; ++i)
    AddSetting(saved, "name " + std::to_string(i) + allBytes, allBytes.substr(static_cast<std::size_t>(i)));
  AddDropDown(saved, "choice|=%+", "Yes\r\n", {"No=0", "Yes\r\n=1|=%+ ", allBytes + "=" + allBytes});
  saved.SaveConfiguration(file);

  VarnelSettings loaded;
  loaded.LoadConfiguration(file);
  EXPECT_EQ(loaded.deviceKind, DeviceKind::Kiv800);
  // After the reload, the Device line is itself the first setting, so it precedes the saved
  // settings in the description.
  EXPECT_EQ(Describe(loaded.settingsList), "Device=1\n" + Describe(saved.settingsList));
}

// What this program writes must load back as itself, whatever its length:
// a copy of a small device that lost its kind could never be written back.
TEST_F(ConfigurationFile, EveryFileThisProgramWritesReloadsWithItsKind) {
  // 0, 1, 9 and 10 settings give files of 1, 2, 10 and 11 lines, both sides of the point where a
  // file counts as long.
  for (int settings : {0, 1, 9, 10}) {
    const struct {
      DeviceKind kind;
      std::string line;
    } kinds[] = {{DeviceKind::Kiv800, "Device=1"}, {DeviceKind::Qb4, "Device=2"}};
    for (const auto& k : kinds) {
      VarnelSettings saved;
      saved.fromDevice = true;
      saved.deviceKind = k.kind;
      for (int i = 1; i <= settings; ++i) AddSetting(saved, "k" + std::to_string(i), std::to_string(i));
      saved.SaveConfiguration(file);

      VarnelSettings loaded;
      loaded.LoadConfiguration(file);
      EXPECT_EQ(loaded.deviceKind, k.kind) << settings << " settings";
      EXPECT_EQ(Describe(loaded.settingsList), k.line + "\n" + SettingsDescribed(settings)) << settings << " settings";
    }
  }
}

// The option value written for an option is found the same way in a short
// and in a long option list: lines without "=" have no text to match.
TEST_F(ConfigurationFile, OptionValuesDoNotDependOnTheNumberOfOptions) {
  for (int padding : {0, 20}) {
    VarnelSettings record;
    record.fromDevice = true;
    record.deviceKind = DeviceKind::Kiv800;
    Setting& setting = AddDropDown(record, "D", "", {"bare", "=v"});
    for (int i = 0; i < padding; ++i) setting.options->Add("o" + std::to_string(i) + "=" + std::to_string(i));
    record.SaveConfiguration(file);
    // In both lengths the bare option is written as "=v", taking the value of the first option
    // with empty text. The prefix is followed by the first padding option, or by the line end when
    // there is no padding.
    const std::string expected = "Device=1\r\nD=|=v|=v" + std::string(padding ? "|o0=0|" : "\r\n");
    EXPECT_EQ(ReadBytes(file).substr(0, expected.size()), expected) << setting.options->Count() << " options";
  }
}

// A 4096-byte value makes the file larger than the 100-byte limit used below.
TEST_F(ConfigurationFile, SaveFailureNamesTheFileAndKeepsTheOldOne) {
  VarnelSettings record;
  record.fromDevice = true;
  AddSetting(record, "a", std::string(4096, 'v'));

  // The parent folder does not exist, so the file cannot be created, and the error names the file.
  const std::string nowhere = (folder / "missing" / "x.Configuration").string();
  try {
    record.SaveConfiguration(nowhere);
    ADD_FAILURE() << "no error";
  } catch (const VarnelError& e) {
    EXPECT_EQ(e.what(), "Cannot create file \"" + nowhere + "\". No such file or directory");
  }

  // A disk that fills up half way: the old file must survive whole.
  WriteBytes(file, "Device=1\r\nold=1\r\n");
  std::string message;
  {
    // The size limit holds only inside this block, so the reads after it are not affected.
    FileSizeLimit limit(100);
    try {
      record.SaveConfiguration(file);
    } catch (const VarnelError& e) {
      message = e.what();
    }
  }

  EXPECT_EQ(message, "Cannot write file \"" + file + "\". File too large");
  // The old contents survive and the folder still holds exactly one file, so the partly written
  // data replaced nothing and was not left beside it.
  EXPECT_EQ(ReadBytes(file), "Device=1\r\nold=1\r\n");
  EXPECT_EQ(folder.FileCount(), 1);
}

// An empty name can be looked up. "Mod" does not match "Mode", so the whole name must match,
// ignoring case.
TEST(FindSetting, FirstMatchIgnoringCase) {
  VarnelSettings record;
  AddSetting(record, "", "empty");
  AddSetting(record, "Mode", "first");
  AddSetting(record, "MODE", "second");
  ASSERT_NE(record.FindSetting("mode"), nullptr);
  EXPECT_EQ(record.FindSetting("mode")->value, "first");
  EXPECT_EQ(record.FindSetting("")->value, "empty");
  EXPECT_EQ(record.FindSetting("Mod"), nullptr);
}

}  // namespace

namespace {

using namespace std::string_literals;

// What the load raised; empty when it raised nothing.
template <typename Load>
std::string ErrorOf(Load load) {
  // Returns the message of a VarnelError, or an empty string when the load succeeds. Any other
  // exception passes through.
  try {
    load();
  } catch (const VarnelError& error) {
    return error.what();
  }
  return {};
}

// Settings loaded through DeferredSettings are what an eager load of the
// same file gives: the same settings and kind, the same error raised at the
// load with the settings before the bad line kept.
TEST(DeferredSettings, LoadAsAnEagerLoadDoes) {
  TemporaryFolder folder;
  const std::string file = (folder / "Office.Configuration").string();
  const std::string files[] = {
      "Device=2\r\nA=1\r\n",
      ElevenLinesAfter("Device=2"),
      ElevenLinesAfter("old=x"),
      "a%3Db=x%7Cy+z%0D%0A|T%3D=%25\r\n",
      "a%=1\r\nb=x%|y\r\n",  // a "%" before a separator loads as a zero byte
      "A=\r\nB=|\r\nC=v||x=1\r\n",
      "a=1\r\nb=\0\r\nc=3\r\n"s,
      "",
      "Device=1\r\na=1\r\nbroken\r\nc=3\r\n",
      ElevenLinesAfter("Device=two"),
      "a=1\r\nb=%4\r\n",
      "a=1\r\nb=x|y=%G1\r\n",
  };
  // SCOPED_TRACE adds the file's bytes to any failure message, because the loop checks every file
  // with the same assertions.
  for (const std::string& bytes : files) {
    SCOPED_TRACE(bytes);
    WriteBytes(file, bytes);
    VarnelSettings eager;
    const std::string eagerError = ErrorOf([&] { eager.LoadConfiguration(file); });
    DeferredSettings deferred;
    EXPECT_EQ(ErrorOf([&] { deferred.LoadConfiguration(file); }), eagerError);
    EXPECT_EQ(Describe(deferred.Get().settingsList), Describe(eager.settingsList));
    EXPECT_EQ(deferred.Get().deviceKind, eager.deviceKind);
    EXPECT_FALSE(deferred.Get().fromDevice);
  }
}

// The file is overwritten after the load, and Get still describes A=1, the bytes read when the
// load ran.
TEST(DeferredSettings, KeepTheBytesReadAtTheLoad) {
  TemporaryFolder folder;
  const std::string file = (folder / "Office.Configuration").string();
  WriteBytes(file, "A=1\r\n");
  DeferredSettings settings;
  settings.LoadConfiguration(file);
  WriteBytes(file, "B=2\r\n");
  EXPECT_EQ(Describe(settings.Get().settingsList), "A=1\n");
}

// The error comes from LoadConfiguration itself, and Get afterwards gives an empty settings list.
TEST(DeferredSettings, AMissingFileRaisesAtTheLoad) {
  TemporaryFolder folder;
  const std::string file = (folder / "Gone.Configuration").string();
  DeferredSettings settings;
  EXPECT_THROW(settings.LoadConfiguration(file), VarnelError);
  EXPECT_EQ(Describe(settings.Get().settingsList), "");
}

struct QuickLookCase {
  const char* what;
  std::string bytes;
  bool clean;
};

// "a%=1" counts as not clean even though a full load accepts it as a zero byte. A non-integer kind
// counts as not clean only in an eleven-line file, as with the full load.
TEST(LoadsWithoutError, SaysTrueOnlyOfLinesThatLoad) {
  const QuickLookCase cases[] = {
      {"plain lines", "Device=2\r\nA=1\r\nB=x|a=1|b=2\r\n", true},
      {"escapes", "a%3Db=x%7c%0D|T=%25\r\n", true},
      {"no lines", "", true},
      {"a line without =", "A=1\r\nbroken\r\n", false},
      {"escape cut short", "a=%4", false},
      {"bad escape", "a=%G1", false},
      {"escape before a separator, which loads", "a%=1\r\n", false},
      {"long file whose kind is no integer", ElevenLinesAfter("Device=two"), false},
      {"short file whose kind is no integer", "Device=two\r\nA=1\r\n", true},
  };
  for (const auto& c : cases) {
    const std::vector<std::string_view> lines = SplitLines(c.bytes);
    EXPECT_EQ(LoadsWithoutError(lines), c.clean) << c.what;
  }
}

}  // namespace
