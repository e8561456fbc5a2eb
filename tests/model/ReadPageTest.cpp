/*
 * Tests how a settings record reads a device's HTML settings page. The first body tag decides the
 * device kind, and each INPUT or SELECT after it becomes one setting, in page order. Reading stops
 * at the form's end, or at the document's end standing in for it. A successful read replaces the
 * record's old settings and sets fromDevice. Every failure, including a page cut short anywhere
 * before its form ends, leaves the settings, the kind and fromDevice as they were. The PageReader
 * steps that pick out tag names and attributes are also checked directly.
 */
#include <gtest/gtest.h>

#include <cctype>

#include "ModelTestSupport.h"
#include "PageReader.h"

namespace {

using namespace std::string_literals;

struct PageCase {
  const char* what;
  std::string page;
  DeviceKind kind;
  std::string settings;  // as Describe() writes them
};

void PrintTo(const PageCase& c, std::ostream* out) { *out << c.what; }

class ReadPageReads : public testing::TestWithParam<PageCase> {};

TEST_P(ReadPageReads, SettingsAndKind) {
  const PageCase& c = GetParam();
  VarnelSettings record;
  // This setting must be gone after the read, so a read replaces the list instead of appending to
  // it.
  AddSetting(record, "old", "gone");
  record.ReadPage(c.page);
  EXPECT_EQ(record.deviceKind, c.kind);
  EXPECT_TRUE(record.fromDevice);
  EXPECT_EQ(Describe(record.settingsList), c.settings);
}

std::string DescribeCase(const testing::TestParamInfo<PageCase>& info) {
  std::string name;
  // gtest parameter names may hold only letters, digits and underscores, so every other byte
  // becomes '_'; "bare body" gives "bare_body".
  for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

// A drop-down whose second option is selected. Describe shows it as "s=Yes [No=0|Yes=1]": the
// selected option's text is the value, followed by each option as text=value.
const std::string Select =
    R"(<SELECT NAME="s"><OPTION VALUE="0">No</OPTION><OPTION VALUE="1" SELECTED>Yes</OPTION></SELECT>)";

// As these cases show, a bare <body> gives Kiv800 and a body tag with attributes gives Qb4. Submit
// and reset inputs are skipped, and a password value is emptied. A comment ends at its first '>',
// so " -->" is plain text and the INPUT inside is skipped. With no selected option the value is
// empty, and the last selected option wins. Cases built with the s suffix keep their zero bytes.
INSTANTIATE_TEST_SUITE_P(
    Pages, ReadPageReads,
    testing::Values(
        PageCase{"bare body", "<html><body></body></html>", DeviceKind::Kiv800, ""},
        PageCase{"body with attributes", "<Body bgcolor=white><INPUT NAME=a VALUE=1></form>", DeviceKind::Qb4, "a=1\n"},
        PageCase{"fields before the body make nothing",
                 "<INPUT NAME=x VALUE=1><SELECT NAME=y><OPTION>z</OPTION></SELECT><BODY><INPUT NAME=a></FORM>",
                 DeviceKind::Kiv800, "a=\n"},
        PageCase{"submit and reset make nothing",
                 R"(<body><INPUT TYPE="SUBMIT" NAME="x"><input type=reset><INPUT TYPE=hidden NAME=a VALUE=1></form>)",
                 DeviceKind::Kiv800, "a=1\n"},
        PageCase{"quoted > stays in the value", R"(<body><INPUT NAME="a" VALUE="x>y"></form>)", DeviceKind::Kiv800,
                 "a=x>y\n"},
        PageCase{"quoted space stays, bare token after a space is dropped",
                 R"(<body><INPUT NAME="a" VALUE="b c"><INPUT NAME=b VALUE=b c></form>)", DeviceKind::Kiv800,
                 "a=b c\nb=b\n"},
        PageCase{"no name, repeated names",
                 R"(<body><INPUT VALUE="v"><input name=d value=1><input name=D value=2></form>)", DeviceKind::Kiv800,
                 "=v\nd=1\nD=2\n"},
        PageCase{"attribute names ignore case, many spaces", "<body><input   nAmE=a    vAlUe=\"q\"   ></form>",
                 DeviceKind::Kiv800, "a=q\n"},
        PageCase{"checkbox value regardless of CHECKED", "<body><INPUT TYPE=checkbox NAME=c VALUE=on></form>",
                 DeviceKind::Kiv800, "c=on\n"},
        PageCase{"password value is never kept",
                 R"(<body><INPUT TYPE="Password" NAME="pw" VALUE="secret"><INPUT TYPE=text NAME=u VALUE=me></form>)",
                 DeviceKind::Kiv800, "pw=\nu=me\n"},
        PageCase{"drop-down", "<body>" + Select + "</form>", DeviceKind::Kiv800, "s=Yes [No=0|Yes=1]\n"},
        PageCase{
            "lower-case drop-down",
            R"(<body><select name="s"><option value="0">No</option><option value="1" selected>Yes</option></select>)"
            "</form>",
            DeviceKind::Kiv800, "s=Yes [No=0|Yes=1]\n"},
        PageCase{"option text keeps its line break",
                 "<body><SELECT NAME=s><OPTION VALUE=\"1\">Yes\r\n</OPTION></SELECT></form>", DeviceKind::Kiv800,
                 "s= [Yes\r\n=1]\n"},
        PageCase{"option without value, last selected wins",
                 "<body><SELECT NAME=s><OPTION SELECTED>A</OPTION><OPTION SELECTED=x>B</OPTION></SELECT></form>",
                 DeviceKind::Kiv800, "s=B [A=|B=]\n"},
        PageCase{"empty drop-down and text between options",
                 "<body><SELECT NAME=e></SELECT><SELECT NAME=f>junk<B>bold</B></SELECT></form>", DeviceKind::Kiv800,
                 "e= []\nf= []\n"},
        PageCase{"only the first body tag decides", "<body x><body></html>", DeviceKind::Qb4, ""},
        PageCase{"comment runs to the next >", "<body><!-- <INPUT NAME=hidden> --><INPUT NAME=a></form>",
                 DeviceKind::Kiv800, "a=\n"},
        PageCase{"zero byte and high bytes are ordinary", "<body>\0<INPUT NAME=\xE9 VALUE=\"\xFF\0\"></form>"s,
                 DeviceKind::Kiv800, "\xE9=\xFF\0\n"s},
        PageCase{"the document's end stands for the form's", "<body><form><INPUT NAME=a VALUE=1></body></html>",
                 DeviceKind::Kiv800, "a=1\n"},
        PageCase{"whatever follows the form's end", "<body><INPUT NAME=a VALUE=1></FORM></body", DeviceKind::Kiv800,
                 "a=1\n"}),
    DescribeCase);

TEST(ReadPage, KeepsTheSizeAttribute) {
  VarnelSettings record;
  // SIZE is read as a signed integer, quoted or bare.
  record.ReadPage("<body><INPUT NAME=a SIZE=\"12\"><INPUT NAME=b SIZE=-3><INPUT NAME=c></form>");
  EXPECT_EQ(record.settingsList.SettingAt(0)->size, 12);
  EXPECT_EQ(record.settingsList.SettingAt(1)->size, -3);
  // An input without SIZE gets 0.
  EXPECT_EQ(record.settingsList.SettingAt(2)->size, 0);
}

// The message for any page that ends before its form does.
const std::string kCutShort = "Page cut short: it ends before the end of its form. Try again.";

struct FailureCase {
  std::string page;
  std::string message;
};

TEST(ReadPage, FailuresLeaveTheRecordAsItWas) {
  // No recognized body tag fails, including BODY followed by a tab, because tag names split only
  // at spaces. An option whose text meets another tag or the page end before /OPTION fails. So
  // does a SIZE that is not a plain integer in int32 range. Every other page ending before a
  // complete "</form>" or "</html>" counts as cut short, and so does a page whose later form is
  // unfinished.
  const FailureCase cases[] = {
      {"<html><input name=a></html>", "Unknown device type (Varnel, line 242)"},
      {"", "Unknown device type (Varnel, line 242)"},
      {"<BODY\tbgcolor=white><INPUT NAME=a>", "Unknown device type (Varnel, line 242)"},
      {"<body><OPTION VALUE=1>x</OPTION><SELECT NAME=s><OPTION VALUE=1>Yes<BR></OPTION></SELECT>",
       "Missing /OPTION tag"},
      {"<body><SELECT NAME=s><OPTION VALUE=1>Yes", "Missing /OPTION tag"},
      {R"(<body><INPUT NAME="a" SIZE="ten"></form>)", "'ten' is not a valid integer value"},
      {"<body><INPUT NAME=a SIZE=99999999999></form>", "'99999999999' is not a valid integer value"},
      {"<body><INPUT NAME=a SIZE=1.5></form>", "'1.5' is not a valid integer value"},
      // The quoted text ends at the zero byte; the sentence does not.
      {"<body><INPUT NAME=a SIZE=\"1\0x\"></form>"s, "'1' is not a valid integer value"},
      {"<html><body></body>", kCutShort},
      {"<body><SELECT NAME=s><OPTION VALUE=1>One</OPTION>", kCutShort},
      {"<body><INPUT NAME=a VALUE=\"1", kCutShort},
      {"<body><INPUT NAME=a SIZE=\"12\" VALUE=\"></html>", kCutShort},
      {"<body><form><INPUT NAME=a></form><form><INPUT NAME=b>", kCutShort},
      {"<body><INPUT NAME=a></FORM", kCutShort},
      {"<body><INPUT NAME=a></HTM", kCutShort},
  };
  // Each case gets a fresh record preset with one setting, kind Qb4 and fromDevice false, so any
  // partial change made by a failed read would show.
  for (const auto& c : cases) {
    VarnelSettings record;
    AddSetting(record, "kept", "1");
    record.deviceKind = DeviceKind::Qb4;
    try {
      record.ReadPage(c.page);
      ADD_FAILURE() << "no error for " << c.page;
    } catch (const VarnelError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.page;
    }
    EXPECT_EQ(Describe(record.settingsList), "kept=1\n") << c.page;
    EXPECT_EQ(record.deviceKind, DeviceKind::Qb4) << c.page;
    EXPECT_FALSE(record.fromDevice) << c.page;
  }
}

TEST(ReadPage, FailureAfterAnEarlierReadKeepsThatRead) {
  VarnelSettings record;
  record.ReadPage("<body x><INPUT NAME=a VALUE=1></form>");
  // The first read set kind Qb4 through "<body x>"; the second read fails on SIZE=x, so everything
  // from the first read must remain.
  EXPECT_THROW(record.ReadPage("<body><INPUT NAME=b SIZE=x></form>"), VarnelError);
  EXPECT_EQ(Describe(record.settingsList), "a=1\n");
  EXPECT_EQ(record.deviceKind, DeviceKind::Qb4);
  EXPECT_TRUE(record.fromDevice);
}

// A device that drops the connection in the middle of its page: wherever
// the page is cut before its form ends, nothing of it is taken.
TEST(ReadPage, EveryCutBeforeTheFormsEndFails) {
  const std::string page =
      "<html><head><title>Advanced</title></head>\r\n<body>\r\n<form method=post action=\"/admin/avarnel.kiv\">\r\n"
      "<table><tr><td>Proxy:</td><td><INPUT TYPE=text NAME=\"Proxy\" SIZE=32 VALUE=\"sip.example.net\"></td></tr>\r\n"
      "<tr><td>Codec:</td><td><SELECT NAME=\"Codec\"><OPTION VALUE=\"0\">G711</OPTION>"
      "<OPTION VALUE=\"1\" SELECTED>G729</OPTION></SELECT></td></tr>\r\n"
      "<tr><td>Name:</td><td><INPUT NAME=\"Name\" VALUE=\"Front Desk\"></td></tr></table>\r\n"
      "<INPUT TYPE=submit VALUE=\"Save\">\r\n</form>\r\n</body>\r\n</html>\r\n";
  // The offset just past "</form>", which is 7 bytes long; every shorter prefix, the empty one
  // included, must fail.
  const std::size_t formEnd = page.find("</form>") + 7;
  for (std::size_t length = 0; length < formEnd; ++length) {
    VarnelSettings record;
    AddSetting(record, "kept", "1");
    EXPECT_THROW(record.ReadPage(page.substr(0, length)), VarnelError) << "cut after " << length << " bytes";
    EXPECT_EQ(Describe(record.settingsList), "kept=1\n") << "cut after " << length << " bytes";
    EXPECT_FALSE(record.fromDevice);
  }
  // The prefix ending exactly at "</form>" and the whole page must give the same three settings,
  // without the submit input.
  for (std::size_t length : {formEnd, page.size()}) {
    VarnelSettings record;
    record.ReadPage(page.substr(0, length));
    EXPECT_EQ(Describe(record.settingsList), "Proxy=sip.example.net\nCodec=G729 [G711=0|G729=1]\nName=Front Desk\n")
        << length << " bytes";
  }
}

// However the page writes the password type, the value stays on the page.
TEST(ReadPage, PasswordInputsKeepNoValueHoweverTheTypeIsWritten) {
  // Variants cover letter case, single and double quotes, spaces inside the quotes, spaces or tabs
  // around '=', another attribute first, and a repeated TYPE whose later one is password.
  const std::string passwordTypes[] = {
      "TYPE=password",      "type=PassWord",        "TYPE=\"password\"",       "TYPE='password'",
      "TYPE=\"password \"", "TYPE=\" password\"",   "TYPE = \"password\"",     "TYPE\t=\tpassword",
      "TYPE='Password '",   "NAME=x TYPE=password", "TYPE=text TYPE=password",
  };
  for (const std::string& type : passwordTypes) {
    VarnelSettings record;
    record.ReadPage("<body><INPUT " + type + " NAME=pw VALUE=hunter2></form>");
    ASSERT_EQ(record.settingsList.Count(), 1) << type;
    EXPECT_EQ(record.settingsList.SettingAt(0)->value, "") << type;
    // The upload body built from the record must not carry the password either.
    EXPECT_EQ(record.BuildUploadBody().find("hunter2"), std::string::npos) << type;
  }
  // Other types, and the word inside another attribute's value, keep theirs.
  const std::string otherTypes[] = {"TYPE=passwords", "TYPE=\"pass word\"", "TITLE=\"TYPE=password\"", "TYPE=text"};
  for (const std::string& type : otherTypes) {
    VarnelSettings record;
    record.ReadPage("<body><INPUT " + type + " NAME=v VALUE=kept></form>");
    ASSERT_EQ(record.settingsList.Count(), 1) << type;
    EXPECT_EQ(record.settingsList.SettingAt(0)->value, "kept") << type;
  }
}

TEST(ReaderSteps, TagNamesAndAttributes) {
  EXPECT_EQ(PageReader::TagName("<input name=a>"), "INPUT");
  // The tag name ends only at a space, so after a tab the rest of the tag stays in the name,
  // upper-cased.
  EXPECT_EQ(PageReader::TagName("<input\tname=a>"), "INPUT\tNAME=A");
  EXPECT_EQ(PageReader::TagName("</option>"), "/OPTION");
  EXPECT_EQ(PageReader::TagName("<"), "");
  // The attribute text keeps the spaces after the name and drops the closing '>'.
  EXPECT_EQ(PageReader::TagAttributeText("<input  name=a>"), " name=a");
  EXPECT_EQ(PageReader::TagAttributeText("<br>"), "");

  PageReader reader("");
  // Splits at spaces outside double quotes. A quote inside a token still protects its space.
  // Leading spaces and runs of spaces give no empty entries, but trailing spaces leave one empty
  // entry.
  reader.SplitAttributes(R"(  NAME="a b"  SELECTED   value=x"y z"  )");
  const StringList& attributes = reader.TagAttributes();
  ASSERT_EQ(attributes.Count(), 4);
  EXPECT_EQ(attributes.At(0), "NAME=\"a b\"");
  EXPECT_EQ(attributes.At(1), "SELECTED");
  EXPECT_EQ(attributes.At(2), "value=x\"y z\"");
  EXPECT_EQ(attributes.At(3), "");  // trailing spaces only
  // Attribute names match ignoring case, and a leading quote with its matching end is removed.
  EXPECT_EQ(reader.AttributeValue("name"), "a b");
  EXPECT_EQ(reader.AttributeValue("VALUE"), "x\"y z\"");  // quotes stripped only at the start
  EXPECT_EQ(reader.AttributeValue("selected"), "");
  // A bare attribute without '=' still counts as present.
  EXPECT_TRUE(reader.HasAttribute("selected"));
  EXPECT_TRUE(reader.HasAttribute("Name"));
  EXPECT_FALSE(reader.HasAttribute("size"));
}

}  // namespace
