/*
 * Checks StringList's behaviour. SetText splits raw bytes into entries and replaces any earlier
 * entries. Lookups match ASCII letters regardless of case and return the first hit. A bad index
 * throws VarnelError naming that index. Text joins the entries back together.
 */
#include <gtest/gtest.h>

#include <vector>

#include "SettingsList.h"
#include "VarnelError.h"

namespace {

using namespace std::string_literals;

// Copies the entries in order, so a whole list can be compared in one EXPECT_EQ.
std::vector<std::string> Lines(const StringList& list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list.At(i));
  return lines;
}

TEST(StringList, SplitsLinesAtCrLfOrCrLfAndStopsAtZeroByte) {
  const struct {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\nc", {"a", "b", "c"}},
      {"a\n\rb", {"a", "", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"\r\n\r\n", {"", ""}},
      {"a\r\nb\0c\r\nd"s, {"a", "b"}},
      {"\0a"s, {}},
      {"\xE9t\xE9\r\n", {"\xE9t\xE9"}},
  };
  for (const auto& c : cases) {
    StringList list;
    // This entry must be gone after SetText, so every case also checks that SetText replaces the
    // list instead of appending to it.
    list.Add("left over");
    list.SetText(c.bytes);
    // The bytes are printed on failure because several cases hold control characters or a zero
    // byte.
    EXPECT_EQ(Lines(list), c.lines) << testing::PrintToString(c.bytes);
  }
}

TEST(StringList, LookupsIgnoreCaseAndTakeTheFirstMatch) {
  StringList list;
  list.Add("plain");
  list.Add("Name=first");
  list.Add("NAME=second");
  list.Add("a=b=c");
  list.Add("=empty name");
  list.Add("Plain");

  EXPECT_EQ(list.IndexOf("PLAIN"), 0);
  EXPECT_EQ(list.IndexOf("name"), -1);  // whole entries only
  EXPECT_EQ(list.IndexOfName("name"), 1);
  EXPECT_EQ(list.IndexOfName("plain"), -1);  // an entry without "=" has no name
  EXPECT_EQ(list.ValueOf("nAmE"), "first");
  EXPECT_EQ(list.ValueOf("a"), "b=c");
  // An entry that starts with "=" has the empty name, so looking up "" finds it.
  EXPECT_EQ(list.ValueOf(""), "empty name");
  EXPECT_EQ(list.ValueOf("missing"), "");
  EXPECT_EQ(list.NameAt(0), "");
  EXPECT_EQ(list.NameAt(3), "a");
  EXPECT_EQ(list.ValueAt(3), "b=c");
}

TEST(StringList, CaseFoldingLeavesBytesAbove127Alone) {
  StringList list;
  list.Add("\xC9t\xC9=upper");
  // This differs from the entry only in its bytes above 127, which are compared as they stand, so
  // nothing matches.
  EXPECT_EQ(list.IndexOfName("\xE9t\xE9"), -1);
  // Only the ASCII letter differs in case here, so this matches entry 0.
  EXPECT_EQ(list.IndexOfName("\xC9T\xC9"), 0);
}

TEST(StringList, IndexErrorsNameTheIndex) {
  StringList list;
  list.Add("only");
  // For a one-entry list, 1 is just past the end; -1 and 7 check both sides.
  for (int bad : {1, -1, 7}) {
    try {
      list.At(bad);
      ADD_FAILURE() << bad;
    } catch (const VarnelError& e) {
      EXPECT_EQ(e.what(), "List index out of bounds (" + std::to_string(bad) + ")");
    }
  }
  SettingsList settings;
  // SettingsList's index check throws the same error type.
  EXPECT_THROW(settings.SettingAt(0), VarnelError);
}

TEST(StringList, TextEndsEveryEntryWithCrLf) {
  StringList list;
  list.SetText("a\nb\rc");
  EXPECT_EQ(list.Text(), "a\r\nb\r\nc\r\n");
}

}  // namespace
