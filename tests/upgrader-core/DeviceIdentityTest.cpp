// Reading the device's identity from its administrator page.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "DeviceIdentity.h"
#include "UpgradeContext.h"
#include "UpgraderTestScope.h"

namespace {

struct LabelCase {
  const char* name;
  std::string text;
  bool found;
  std::string value;  // what the destination holds afterwards
};

TEST(FindLabelledValue, Cases) {
  const std::string twoHundred(200, 'x');
  // The value is the text after the run of tags that follows the label, up to the next '<' or the
  // end. A tag left unclosed gives false and leaves the field alone. For example, "</td><td"
  // fails, while "</td><td>" gives "".
  const LabelCase cases[] = {
      {"TableCell", "<td>Software Version:</td><td>5.1.6</td>", true, "5.1.6"},
      {"SeveralTagsInARow", "Software Version:</b></td><td><span>5.1.6(xx)</span>", true, "5.1.6(xx)"},
      {"BlanksKept", "Software Version:</td><td> 5.1.6 &amp; </td>", true, " 5.1.6 &amp; "},
      {"LineBreakBetweenTagsIsTheValue", "Software Version:</td>\n<td>5.1.6</td>", true, "\n"},
      {"FirstOccurrenceWins", "Software Version:</td><td>1.0</td>Software Version:</td><td>2.0", true, "1.0"},
      {"CutTo127", "Software Version:</td><td>" + twoHundred + "</td>", true, twoHundred.substr(0, 127)},
      {"EndsAfterTheLastTag", "Software Version:</td><td>", true, ""},
      {"ValueRunsToTheEnd", "Software Version:>5.2", true, "5.2"},
      {"LabelCaseMatters", "software version:</td><td>5.1.6</td>", false, "untouched"},
      {"NoTagAfterLabel", "<td>Software Version:", false, "untouched"},
      {"NoTagAfterOpeningTag", "Software Version:</td><td", false, "untouched"},
      {"Missing", "<html><body></body></html>", false, "untouched"},
  };
  for (const LabelCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The limit is 127 characters plus a terminator, 128 bytes in all, so a '#' left in the 129th
    // byte shows that nothing was written past the limit.
    char field[129];
    std::memset(field, '#', sizeof field);
    std::strcpy(field, "untouched");
    EXPECT_EQ(FindLabelledValue(c.text.c_str(), "Software Version:", field, 127), c.found);
    EXPECT_EQ(std::string(field), c.value);
    EXPECT_EQ(field[128], '#');
  }
}

// A second reply overwrites only the fields whose labels it contains.
TEST(ReadDeviceIdentity, RefreshesOnlyTheLabelsFound) {
  UpgraderTestScope upgrader;
  const char* first =
      "HTTP/1.1 200 OK\r\n\r\n<table>"
      "<tr><td>Product Name:</td><td>KIV-800</td></tr>"
      "<tr><td>MAC Address:</td><td>00:0E:08:12:34:56</td></tr>"
      "<tr><td>Software Version:</td><td>5.1.6</td></tr>"
      "<tr><td>Hardware Version:</td><td>2.0.1</td></tr></table>";
  ReadDeviceIdentity(first);
  const DeviceIdentity& identity = Context().identity;
  EXPECT_STREQ(identity.productName, "KIV-800");
  EXPECT_STREQ(identity.macAddress, "00:0E:08:12:34:56");
  EXPECT_STREQ(identity.softwareVersion, "5.1.6");
  EXPECT_STREQ(identity.hardwareVersion, "2.0.1");
  // The first reply has no serial number label, so this field stays empty.
  EXPECT_STREQ(identity.serialNumber, "");

  ReadDeviceIdentity("<td>Serial Number:</td><td>FM0123</td><td>Software Version:</td><td>5.2.1");
  EXPECT_STREQ(identity.serialNumber, "FM0123");
  EXPECT_STREQ(identity.softwareVersion, "5.2.1");
  EXPECT_STREQ(identity.productName, "KIV-800");  // not in this reply: kept
  EXPECT_STREQ(identity.macAddress, "00:0E:08:12:34:56");
}

}  // namespace
