/*
 * Both encoders run through AppendEncoded, one character at a time, and differ only in whether CR,
 * LF and the zero byte are escaped; the escape set is a 256-entry table filled at compile time.
 * FormDecode reverses either: "%XX" to one byte and "+" to a space.
 */
#include "FormEncoding.h"

#include "AsciiCase.h"
#include "VarnelError.h"

namespace {

struct EscapeTable {
  bool escaped[256] = {};
  constexpr EscapeTable() {
    for (char c : std::string_view("$;:&=/,()|<>#[]!%+")) escaped[static_cast<unsigned char>(c)] = true;
  }
};

bool InEscapeSet(unsigned char c) {
  static constexpr EscapeTable kTable;
  return kTable.escaped[c];
}

void AppendEscape(std::string& out, unsigned char c) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  out += '%';
  // High half first: "%" (0x25) becomes "%25", so a literal percent or plus survives decoding.
  out += kHexDigits[c >> 4];
  out += kHexDigits[c & 15];
}

bool IsLineBreakOrZero(unsigned char c) { return c == '\r' || c == '\n' || c == '\0'; }

void AppendEncoded(std::string& out, std::string_view text, bool escapeLineBreaks) {
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    // The escape set is tested before the space, and a plus is in the set, so "a+b c" encodes as
    // "a%2Bb+c".
    if (InEscapeSet(c) || (escapeLineBreaks && IsLineBreakOrZero(c)))
      AppendEscape(out, c);
    else if (c == ' ')
      out += '+';
    else
      out += ch;
  }
}

}  // namespace

std::string FormEncode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendEncoded(out, text, false);
  return out;
}

void AppendFileEncoded(std::string& out, std::string_view text) { AppendEncoded(out, text, true); }

std::string FormDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%') {
      const std::string_view digits = text.substr(i + 1, 2);
      out += static_cast<char>(HexToInt(digits));
      i += digits.size();
    } else if (text[i] == '+') {
      out += ' ';
    } else {
      out += text[i];
    }
  }
  return out;
}

int HexToInt(std::string_view text) {
  if (text.empty()) return 0;
  if (text.size() != 2) throw VarnelError("Invalid hex digit");
  // Either letter case decodes alike: "3a" gives 16*3+10 = 58.
  return 16 * HexDigitValue(AsciiUpper(text[0])) + HexDigitValue(AsciiUpper(text[1]));
}

int HexDigitValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  throw VarnelError("Invalid hex digit");
}
