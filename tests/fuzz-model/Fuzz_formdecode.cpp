// Any text either decodes or fails with "Invalid hex digit"; whatever
// decodes survives another encode/decode, and encoding is always undone.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FormEncoding.h"
#include "VarnelError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (FormDecode(FormEncode(text)) != text) std::abort();
  try {
    const std::string decoded = FormDecode(text);
    if (decoded.size() > text.size() || FormDecode(FormEncode(decoded)) != decoded) std::abort();
  } catch (const VarnelError& e) {
    if (std::strcmp(e.what(), "Invalid hex digit") != 0) std::abort();
  }
  return 0;
}
