// Profile texts: a write changes the one key's value and keeps every other
// byte; a repeated key reads as its first appearance.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "ProfileText.h"

namespace {

// One edit on an in-memory profile text. read is nullopt when the key is absent from before, and
// after is the exact text expected once SetValue has run.
struct ProfileCase {
  const char* what;
  std::string before;
  const char* section;
  const char* key;
  std::optional<std::string> read;  // the key's value in before
  const char* value;                // written
  std::string after;
};

// Failures are named by the case's description.
void PrintTo(const ProfileCase& c, std::ostream* os) { *os << c.what; }

class ProfileTextCases : public testing::TestWithParam<ProfileCase> {};

// Reads, writes, compares the whole text, then reads again, so appended keys must also be found
// afterwards.
TEST_P(ProfileTextCases, ReadThenWriteOneKey) {
  const ProfileCase& c = GetParam();
  ProfileText text(c.before);
  // An absent key gives nullopt rather than an empty string; the "IP=" case expects "" to keep the
  // two apart.
  EXPECT_EQ(text.Value(c.section, c.key), c.read);
  text.SetValue(c.section, c.key, c.value);
  EXPECT_EQ(text.Bytes(), c.after);
  EXPECT_EQ(text.Value(c.section, c.key), std::optional<std::string>(c.value)) << "reads back what it wrote";
}

// Names match ignoring case, and the first of a repeated key wins. A key may sit in a later repeat
// of its section. Spaces around names and values stay, while the value read is trimmed ("  1  "
// reads as "1"). Lines starting with ';' or '#' are comments, and keys before any section are
// ignored. A new key goes after the section's last key line, ahead of the blank line. A new
// section uses the text's own line ends and also closes an unterminated last line ("K=v" gains
// "\n"). An empty text gets CRLF, CR-only texts work, and a byte-order mark stays in front.
INSTANTIATE_TEST_SUITE_P(
    Texts, ProfileTextCases,
    testing::Values(ProfileCase{"only the value of that line changes", "; kept\r\n[Location]\r\nX=1\r\nY=2\r\n",
                                "location", "y", "2", "300", "; kept\r\n[Location]\r\nX=1\r\nY=300\r\n"},
                    ProfileCase{"lines without an equals sign stay",
                                "[Location]\r\nnote without equals\r\nX=1\r\n\r\n  trailing words\r\n", "Location", "X",
                                "1", "5", "[Location]\r\nnote without equals\r\nX=5\r\n\r\n  trailing words\r\n"},
                    ProfileCase{"a repeated key reads and changes as its first appearance",
                                "[Location]\r\nX=1\r\nx=2\r\n", "Location", "X", "1", "7",
                                "[Location]\r\nX=7\r\nx=2\r\n"},
                    ProfileCase{"a repeated section stays, its key is found in the second",
                                "[Location]\r\nX=1\r\n[Other]\r\nY=0\r\n[location]\r\nY=2\r\n", "Location", "Y", "2",
                                "9", "[Location]\r\nX=1\r\n[Other]\r\nY=0\r\n[location]\r\nY=9\r\n"},
                    ProfileCase{"spaces around names and values stay", "[ Location ]\r\n  X =  1  \r\n", "Location",
                                "X", "1", "-40", "[ Location ]\r\n  X =  -40  \r\n"},
                    ProfileCase{"an empty value is filled in", "[Device]\r\nIP=\r\n", "Device", "IP", "",
                                "10.0.1.1:123", "[Device]\r\nIP=10.0.1.1:123\r\n"},
                    ProfileCase{"a comment is no key", "[Location]\r\n;X=9\r\n#X=8\r\nX=1\r\n", "Location", "X", "1",
                                "2", "[Location]\r\n;X=9\r\n#X=8\r\nX=2\r\n"},
                    ProfileCase{"a key before every section belongs to none", "X=9\r\n[Location]\r\n", "Location", "X",
                                std::nullopt, "1", "X=9\r\n[Location]\r\nX=1\r\n"},
                    ProfileCase{"a missing key goes after the last line of the first such section",
                                "[Location]\r\nX=1\r\n\r\n[Other]\r\nK=v\r\n[Location]\r\nZ=3\r\n", "Location", "Y",
                                std::nullopt, "2",
                                "[Location]\r\nX=1\r\nY=2\r\n\r\n[Other]\r\nK=v\r\n[Location]\r\nZ=3\r\n"},
                    ProfileCase{"a missing section goes at the end with the text's own line ends", "[Other]\nK=v",
                                "Location", "X", std::nullopt, "3", "[Other]\nK=v\n[Location]\nX=3\n"},
                    ProfileCase{"an empty text gets the section and the key", "", "Device", "IP", std::nullopt, "h",
                                "[Device]\r\nIP=h\r\n"},
                    ProfileCase{"lines ended by CR alone", "[Location]\rX=1\rY=2\r", "Location", "Y", "2", "3",
                                "[Location]\rX=1\rY=3\r"},
                    ProfileCase{"a byte-order mark stays in front", "\xEF\xBB\xBF[Location]\r\nX=1\r\n", "Location",
                                "X", "1", "4", "\xEF\xBB\xBF[Location]\r\nX=4\r\n"}));

}  // namespace
