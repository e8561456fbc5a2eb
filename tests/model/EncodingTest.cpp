/*
 * Tests the form encoding helpers. FormEncode escapes a fixed set of punctuation, plus "%" and
 * "+", as uppercase %XX, turns spaces into "+" and passes every other byte unchanged, NUL and high
 * bytes included. FormDecode reverses this, accepts lowercase hex in escapes, and throws
 * VarnelError "Invalid hex digit" on a malformed escape. A round trip over all 256 bytes and over
 * seeded random strings ties the two together.
 */
#include <gtest/gtest.h>

#include <random>

#include "FormEncoding.h"
#include "VarnelError.h"

namespace {

using namespace std::string_literals;

struct EncodeCase {
  std::string plain;
  std::string encoded;
};

TEST(FormEncode, EscapesExactlyTheFixedSetAndTheSpace) {
  const EncodeCase cases[] = {
      {"a b&c=d", "a+b%26c%3Dd"},
      {"50%", "50%25"},
      {"x+y", "x%2By"},
      {"$;:&=/,()|<>#[]!%+", "%24%3B%3A%26%3D%2F%2C%28%29%7C%3C%3E%23%5B%5D%21%25%2B"},
      {"\t\"\xE9", "\t\"\xE9"},
      {"?@*'-._~\\\r\n", "?@*'-._~\\\r\n"},
      {"nul\0here"s, "nul\0here"s},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FormEncode(c.plain), c.encoded) << c.plain;
}

TEST(FormDecode, DecodesEscapesPlusAndLooseEnds) {
  // A "%" at the very end decodes to a NUL byte, unlike a "%" followed by a single character,
  // which the next test rejects.
  const EncodeCase cases[] = {
      {"a b&c=d", "a+b%26c%3Dd"},
      {"+", "%2b"},
      {"abc\0"s, "abc%"},
      {"\xFF\x01", "%ff%01"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormDecode(c.encoded), c.plain) << c.encoded;
}

TEST(FormDecode, RejectsBadEscapes) {
  // Each case has a "%" followed by a short or non-hex pair. "%%" shows that a doubled percent is
  // not read as an escaped "%".
  for (const char* bad : {"ab%4", "%zz", "%4g", "%g4", "x%-1", "%%"}) {
    try {
      FormDecode(bad);
      ADD_FAILURE() << "no error for " << bad;
    } catch (const VarnelError& e) {
      EXPECT_STREQ(e.what(), "Invalid hex digit") << bad;
    }
  }
}

TEST(FormDecode, UndoesFormEncodeForEveryByte) {
  std::string allBytes;
  for (int b = 0; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    EXPECT_EQ(FormDecode(FormEncode(one)), one) << "byte " << b;
    allBytes += one;
  }
  EXPECT_EQ(FormDecode(FormEncode(allBytes)), allBytes);

  // The fixed seed makes the 500 random strings, of 0 to 64 bytes each, the same on every run.
  // ASSERT stops at the first mismatch.
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> byte(0, 255), length(0, 64);
  for (int round = 0; round < 500; ++round) {
    std::string text(static_cast<std::size_t>(length(random)), '\0');
    for (char& c : text) c = static_cast<char>(byte(random));
    ASSERT_EQ(FormDecode(FormEncode(text)), text);
  }
}

TEST(HexDigits, ValuesAndFailures) {
  // An empty string gives 0, while the single digit "4" in the failure list below throws.
  EXPECT_EQ(HexToInt(""), 0);
  EXPECT_EQ(HexToInt("3d"), 0x3D);
  EXPECT_EQ(HexToInt("FF"), 255);
  EXPECT_EQ(HexToInt("00"), 0);
  for (int d = 0; d < 10; ++d) EXPECT_EQ(HexDigitValue(static_cast<char>('0' + d)), d);
  for (int d = 0; d < 6; ++d) EXPECT_EQ(HexDigitValue(static_cast<char>('A' + d)), 10 + d);

  for (const char* bad : {"4", "G0", "0 ", "-1"}) EXPECT_THROW(HexToInt(bad), VarnelError) << bad;
  // HexDigitValue rejects a lowercase 'a' even though HexToInt accepts "3d" above. The characters
  // '/', ':' and '@' sit just outside the digit and uppercase letter ranges.
  for (char bad : {'a', 'G', '/', ':', '@', '\0', '\xC1'}) EXPECT_THROW(HexDigitValue(bad), VarnelError) << int(bad);
}

}  // namespace
