#include "IntegerText.h"

#include <string>

#include "VarnelError.h"

namespace {

// A text quoted in a message ends at its first zero byte, so that the
// message still reads to its end wherever it is shown as a C string.
std::string_view QuotedPart(std::string_view text) { return text.substr(0, text.find('\0')); }

}  // namespace

std::optional<std::int32_t> ParseInt32(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i == text.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
    if (value > 2147483648LL) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > 2147483647LL) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::int32_t ReadInt32(std::string_view text) {
  const std::optional<std::int32_t> value = ParseInt32(text);
  if (!value) throw VarnelError("'" + std::string(QuotedPart(text)) + "' is not a valid integer value");
  return *value;
}
