/*
 * Turns what the user entered in the address and password windows into state of the shared
 * UpgradeContext. ParseDottedAddress checks the text and packs it into a number.
 * AcceptDeviceAddress stores the cut text and parses it; only on success does it draw a new TFTP
 * file name and possibly switch the local address. StorePasswordEntry cuts both credentials into
 * AuthState.
 */
#include "UserEntries.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Platform.h"
#include "UpgradeContext.h"
#include "UpgradeUi.h"

namespace {

bool IsSeparator(char c) { return c == '.' || c == '*'; }

// Copies at most maxChars characters and never more than capacity - 1, so the destination always
// ends in a NUL.
void CopyCut(char* destination, size_t capacity, const std::string& text, size_t maxChars) {
  size_t n = std::min({text.size(), maxChars, capacity - 1});
  std::memcpy(destination, text.data(), n);
  destination[n] = '\0';
}

}  // namespace

uint32_t ParseDottedAddress(const std::string& text) {
  if (text.size() < 7 || text.size() > 15) return 0;
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : text) {
    if (IsSeparator(c)) {
      // Empty pieces are dropped, so a run of separators counts as one: "1..2.3.4" gives the four
      // pieces 1, 2, 3 and 4.
      if (!piece.empty()) pieces.push_back(piece);
      piece.clear();
    } else if (c >= '0' && c <= '9') {
      piece += c;
    } else {
      return 0;
    }
  }
  if (!piece.empty()) pieces.push_back(piece);
  if (pieces.size() != 4) return 0;
  uint32_t address = 0;
  for (const std::string& p : pieces) {
    unsigned long value = std::stoul(p);  // at most 15 digits: no overflow
    if (value > 255) return 0;
    address = address * 256 + static_cast<uint32_t>(value);
  }
  return address;
}

std::string DottedAddress(uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", address >> 24, (address >> 16) & 255, (address >> 8) & 255,
                address & 255);
  return text;
}

std::string MakeTftpFileName(int stageDigit) {
  char name[40];
  std::snprintf(name, sizeof name, "/kiv%x.bi%d", NextRandom(), stageDigit);
  return name;
}

bool AcceptDeviceAddress(const std::string& addressText, int selectedLocalIndex) {
  UpgradeContext& context = Context();
  CopyCut(context.deviceAddressText, sizeof context.deviceAddressText, addressText, AddressEntry::kMaxChars);
  // The text is cut before it is parsed, so the address always comes from what was stored, not
  // from the full entry.
  context.deviceAddress = ParseDottedAddress(context.deviceAddressText);
  if (context.deviceAddress == 0) return false;
  context.tftpFileName.Set(MakeTftpFileName(static_cast<int>(context.Stage())));
  if (selectedLocalIndex >= 0 && selectedLocalIndex < 8 && context.localAddresses[selectedLocalIndex] != 0) {
    context.localAddress = context.localAddresses[selectedLocalIndex];
  }
  return true;
}

void StorePasswordEntry(const std::string& userName, const std::string& password) {
  AuthState& auth = Context().auth;
  CopyCut(auth.userName, sizeof auth.userName, userName, PasswordEntry::kMaxChars);
  CopyCut(auth.password, sizeof auth.password, password, PasswordEntry::kMaxChars);
}
