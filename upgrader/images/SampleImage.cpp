// Writes a stand-in firmware image for builds that carry no vendor file: a
// 128-byte header (identifier at 0, version text at 92) followed by
// deterministic pseudo-random body bytes.
//
//   kiv-sample-image OUTPUT IDENTIFIER VERSION TOTAL_SIZE SEED
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kHeaderSize = 128;
constexpr size_t kVersionOffset = 92;
// 92 + 35 = 127, so the version text always ends inside the 128-byte header.
constexpr size_t kVersionMaxChars = 35;

// Succeeds only when digits were read and nothing follows them, so "12k" or an empty argument
// fails.
bool ParseSize(const char* text, unsigned long& value) {
  char* end = nullptr;
  value = std::strtoul(text, &end, 10);
  return end != text && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s OUTPUT IDENTIFIER VERSION TOTAL_SIZE SEED\n", argv[0]);
    return 2;
  }
  const char* identifier = argv[2];
  const char* version = argv[3];
  unsigned long total = 0, seed = 0;
  if (!ParseSize(argv[4], total) || !ParseSize(argv[5], seed) || total < kHeaderSize ||
      std::strlen(identifier) > kVersionOffset || std::strlen(version) > kVersionMaxChars) {
    std::fprintf(stderr, "kiv-sample-image: bad arguments\n");
    return 2;
  }
  std::vector<unsigned char> image(total, 0);
  std::memcpy(image.data(), identifier, std::strlen(identifier));
  std::memcpy(image.data() + kVersionOffset, version, std::strlen(version));
  // Setting the low bit keeps the xorshift state nonzero, because a zero state would stay zero;
  // only the low 32 bits of the seed count.
  uint32_t state = static_cast<uint32_t>(seed) | 1u;
  for (size_t i = kHeaderSize; i < total; ++i) {  // xorshift32
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // Each body byte is the top byte of the state after one step; a TOTAL_SIZE of exactly 128
    // writes the header alone.
    image[i] = static_cast<unsigned char>(state >> 24);
  }
  FILE* out = std::fopen(argv[1], "wb");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  bool ok = std::fwrite(image.data(), 1, image.size(), out) == image.size();
  // fclose is evaluated first, so the file is closed even when fwrite fell short.
  ok = (std::fclose(out) == 0) && ok;
  if (!ok) {
    std::fprintf(stderr, "kiv-sample-image: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
