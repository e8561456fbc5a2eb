/*
 * Checks how VarnelSettings::BuildUploadBody joins settings into one &-separated body. Values are
 * form-encoded and names are sent as they stand. A drop-down sends the value of the first option
 * whose text matches its setting, ignoring case. A first setting named exactly Device or
 * DeviceName is left out, while later or differently cased ones are sent. A record with no
 * settings throws the list's index error.
 */
#include <gtest/gtest.h>

#include "ModelTestSupport.h"

namespace {

TEST(BuildUploadBody, JoinsEncodedPairsAndLeavesOutADeviceLine) {
  VarnelSettings record;
  AddSetting(record, "Device", "2");
  AddSetting(record, "A", "x y");
  AddDropDown(record, "B", "Yes", {"No=0", "Yes=1"});
  AddSetting(record, "C", "50%");
  // Device is dropped. "x y" shows a space becoming +, the drop-down sends 1 for the option text
  // Yes, and % becomes %25.
  EXPECT_EQ(record.BuildUploadBody(), "A=x+y&B=1&C=50%25");
}

TEST(BuildUploadBody, Cases) {
  struct Case {
    const char* what;
    void (*fill)(VarnelSettings&);
    std::string body;
  };
  // Each case fills a fresh record and names itself in the failure message.
  const Case cases[] = {
      {"only a Device setting", [](VarnelSettings& r) { AddSetting(r, "Device", "1"); }, ""},
      {"first setting named DeviceName is left out",
       [](VarnelSettings& r) {
         AddSetting(r, "DeviceName", "n");
         AddSetting(r, "a", "1");
       },
       "a=1"},
      {"device in lower case is sent",
       [](VarnelSettings& r) {
         AddSetting(r, "device", "1");
         AddSetting(r, "a", "1");
       },
       "device=1&a=1"},
      {"a Device setting later on is sent",
       [](VarnelSettings& r) {
         AddSetting(r, "a", "1");
         AddSetting(r, "Device", "2");
       },
       "a=1&Device=2"},
      {"drop-down matches option text ignoring case",
       [](VarnelSettings& r) {
         // Two options match "yes" ignoring case; the first one's value, 1, is sent.
         AddDropDown(r, "s", "yes", {"No=0", "Yes=1", "YES=2"});
       },
       "s=1"},
      {"drop-down without matching option is empty",
       [](VarnelSettings& r) {
         AddDropDown(r, "s", "Maybe", {"No=0", "Yes=1"});
         // A drop-down with no options at all also sends an empty value.
         AddDropDown(r, "t", "x", {});
       },
       "s=&t="},
      {"option value is encoded", [](VarnelSettings& r) { AddDropDown(r, "s", "a", {"a=1&2 3"}); }, "s=1%262+3"},
      {"empty name, repeated names each with their own value",
       [](VarnelSettings& r) {
         // Names that repeat, even differing only in case, each keep their own pair; nothing is
         // merged.
         AddSetting(r, "", "v");
         AddSetting(r, "x", "1");
         AddSetting(r, "X", "2");
       },
       "=v&x=1&X=2"},
      {"name is sent unencoded, value keeps line breaks and high bytes",
       [](VarnelSettings& r) { AddSetting(r, "a b&c", "\r\n\xE9"); }, "a b&c=\r\n\xE9"},
  };
  for (const auto& c : cases) {
    VarnelSettings record;
    c.fill(record);
    EXPECT_EQ(record.BuildUploadBody(), c.body) << c.what;
  }
}

TEST(BuildUploadBody, EmptyListFails) {
  VarnelSettings record;
  try {
    // With no settings, reading the first entry fails with the index 0.
    record.BuildUploadBody();
    ADD_FAILURE() << "no error";
  } catch (const VarnelError& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (0)");
  }
}

TEST(BuildUploadBody, SendsWhatAPageReadGave) {
  VarnelSettings record;
  // The hidden input and the value of the SELECTED option are sent. The password goes out empty
  // although its VALUE is set, and no entry appears for the submit button.
  record.ReadPage(R"(<body><INPUT TYPE=hidden NAME=id VALUE="7"><SELECT NAME=codec>)"
                  R"(<OPTION VALUE="g711">G.711</OPTION><OPTION VALUE="g729" SELECTED>G.729</OPTION></SELECT>)"
                  R"(<INPUT TYPE=password NAME=pw VALUE="hunter2"><INPUT TYPE=submit VALUE=Save></form>)");
  EXPECT_EQ(record.BuildUploadBody(), "id=7&codec=g729&pw=");
}

}  // namespace
