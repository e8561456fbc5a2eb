// A profile file of any bytes: writing one key reads back as written and
// changes one stretch of the text no longer than the old value; every other
// byte stays where it was.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ProfileText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string before(reinterpret_cast<const char*>(data), size);
  ProfileText text(before);
  const std::optional<std::string> old = text.Value("Location", "X");
  text.SetValue("Location", "X", "123");
  if (text.Value("Location", "X") != std::optional<std::string>("123")) std::abort();

  const std::string& after = text.Bytes();
  const std::size_t shorter = std::min(before.size(), after.size());
  std::size_t prefix = 0;
  while (prefix < shorter && before[prefix] == after[prefix]) ++prefix;
  std::size_t suffix = 0;
  while (suffix < shorter - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) ++suffix;
  if (before.size() - prefix - suffix > (old ? old->size() : 0)) std::abort();
  return 0;
}
