/*
 * Decides whether the device's name matches any product the image's name lists. It splits the
 * image name at each '/', gives a part that starts with a digit the first part's letters, and
 * compares each part with the device name. Both sides are reduced to upper-case letters and digits
 * before the comparison.
 */
#include "ProductMatch.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

constexpr const char* kUnknownProduct = "ODM-Product";

// Letters and digits only, upper case.
std::string Normalized(const std::string& name) {
  std::string result;
  for (unsigned char c : name) {
    if (std::isalnum(c)) result += static_cast<char>(std::toupper(c));
  }
  return result;
}

// "KIV-340" -> "KIV-": what a later part that is only a number continues.
std::string LetterPrefix(const std::string& part) {
  size_t digit = part.find_first_of("0123456789");
  return digit == std::string::npos ? part : part.substr(0, digit);
}

}  // namespace

bool ProductsMatch(const char* deviceProduct, const char* imageProduct) {
  const std::string device = Normalized(deviceProduct);
  // The image name is compared with the unknown-product name exactly, not normalized. An empty
  // device name after normalizing also matches anything.
  if (device.empty() || imageProduct[0] == '\0' || std::strcmp(imageProduct, kUnknownProduct) == 0) {
    return true;
  }
  const std::string image = imageProduct;
  std::string prefix;
  size_t start = 0;
  for (;;) {
    const size_t slash = image.find('/', start);
    std::string part = image.substr(start, slash == std::string::npos ? slash : slash - start);
    if (start == 0) {
      prefix = LetterPrefix(part);
    } else if (!part.empty() && std::isdigit(static_cast<unsigned char>(part[0]))) {
      part = prefix + part;
    }
    if (Normalized(part) == device) return true;
    if (slash == std::string::npos) return false;
    start = slash + 1;
  }
}
