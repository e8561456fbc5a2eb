#include "StartUp.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Clock.h"
#include "Platform.h"

const ProductRow ProductTable[16] = {
    {"kiv0800", 7, "KIV-800", false},      {"kiv0350", 7, "KIV-340/350", false},  {"kiv0365", 7, "KIV-365", false},
    {"kiv0377", 7, "KIV-377", false},      {"mIrDaN3", 7, "KIV-63/KIV-61", true}, {"mIrD455", 7, "KIV-45", true},
    {"RmIrDaW", 7, "KIV-64/KIV-62", true}, {"mIrDaN8", 7, "KIV-88", true},        {"mirdan", 6, "KIV-29", true},
    {"kiv0530", 7, "KIV-530", false},      {"kiv0535", 7, "KIV-535", false},      {"kiv0835", 7, "KIV-835", false},
    {"KiV1700t", 8, "KIV1700", false},     {"kiv1700", 7, "KIV-1700", false},     {"HaLvOrN", 7, "QB4", false},
    {"HnTqW5Rx", 8, "QB5", false},
};

namespace {

constexpr size_t kVersionOffset = 92;

bool IsLoopback(uint32_t address) { return (address >> 24) == 127; }

std::vector<uint32_t> ResolverAddresses() {
  std::vector<uint32_t> addresses;
  char hostName[128] = {};
  if (gethostname(hostName, sizeof hostName - 1) != 0) return addresses;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* results = nullptr;
  if (getaddrinfo(hostName, nullptr, &hints, &results) != 0) return addresses;
  for (addrinfo* r = results; r; r = r->ai_next) {
    auto* in = reinterpret_cast<sockaddr_in*>(r->ai_addr);
    addresses.push_back(ntohl(in->sin_addr.s_addr));
  }
  freeaddrinfo(results);
  return addresses;
}

std::vector<uint32_t> InterfaceAddresses() {
  std::vector<uint32_t> addresses;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return addresses;
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP)) continue;
    addresses.push_back(ntohl(reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr));
  }
  freeifaddrs(list);
  return addresses;
}

void CopyVersion(const ImageHeader& header, char (&version)[kVersionTextCapacity]) {
  const unsigned char* text = header.bytes + kVersionOffset;
  size_t n = 0;
  while (n + 1 < kVersionTextCapacity && text[n] != '\0') {
    version[n] = static_cast<char>(text[n]);
    ++n;
  }
  version[n] = '\0';
}

// Images shorter than their header are refused by the build; the copy is
// still bounded by the size so that a short image is never read past its end.
void LoadImage(const CarriedImage& image, CarriedImage& into, ImageHeader& header,
               char (&version)[kVersionTextCapacity]) {
  into = image;
  std::memset(header.bytes, 0, sizeof header.bytes);
  if (image.data) {
    std::memcpy(header.bytes, image.data, std::min<size_t>(image.size, sizeof header.bytes));
  }
  CopyVersion(header, version);
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// One group of a version text: after leading white space, "0x" or "0X" and
// hexadecimal digits, a "0" and octal digits, or decimal digits, up to the
// first character that is not a digit of that base. No sign is read. A group
// beyond 32 bits counts as 4294967295. Without a digit the group is 0 and
// position does not move.
uint32_t ReadVersionGroup(const char*& position) {
  const char* p = position;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  if (DigitValue(*p) > 9) return 0;
  int base = 10;
  if (p[0] == '0') {
    base = 8;
    if ((p[1] == 'x' || p[1] == 'X') && DigitValue(p[2]) < 16) {
      base = 16;
      p += 2;
    }
  }
  uint64_t number = 0;
  for (; DigitValue(*p) < base; ++p) {
    number = std::min<uint64_t>(number * base + DigitValue(*p), UINT32_MAX);
  }
  position = p;
  return static_cast<uint32_t>(number);
}

}  // namespace

void FindLocalAddresses() {
  // The resolver comes first, as the device is usually reached through the
  // PC's named address. On Linux the host name often resolves to a loopback
  // address only (127.0.1.1), which no device can reach: such addresses go
  // behind the addresses of the interfaces that are up.
  std::vector<uint32_t> ordered;
  auto add = [&ordered](uint32_t address) {
    if (address != 0 && std::find(ordered.begin(), ordered.end(), address) == ordered.end()) {
      ordered.push_back(address);
    }
  };
  std::vector<uint32_t> resolved = ResolverAddresses();
  for (uint32_t a : resolved) {
    if (!IsLoopback(a)) add(a);
  }
  for (uint32_t a : InterfaceAddresses()) {
    if (!IsLoopback(a)) add(a);
  }
  for (uint32_t a : resolved) add(a);

  UpgradeContext& context = Context();
  std::fill(std::begin(context.localAddresses), std::end(context.localAddresses), 0u);
  for (size_t i = 0; i < ordered.size() && i < 8; ++i) {
    context.localAddresses[i] = ordered[i];
    Trace("Client IP = %x\n", ordered[i]);
  }
  context.localAddress = context.localAddresses[0];
}

void StartUp() {
  FindLocalAddresses();
  std::memset(&Context().auth, 0, sizeof Context().auth);
  SeedRandom(GetClock().NowMs());
  LoadCarriedFirmware(GetCarriedFirmware());
}

void LoadCarriedFirmware(const CarriedFirmware& firmware) {
  UpgradeContext& context = Context();
  context.SetStage(firmware.startStage);
  LoadImage(firmware.target, context.targetImage, context.targetHeader, context.targetVersion);
  if (context.Stage() == UpgradeStage::Transition) {
    LoadImage(firmware.transition, context.transitionImage, context.transitionHeader, context.transitionVersion);
  }
  IdentifyProduct(context.targetHeader);
}

void IdentifyProduct(const ImageHeader& header) {
  UpgradeContext& context = Context();
  context.phoneImage = false;
  const char* name = "ODM-Product";
  for (const ProductRow& row : ProductTable) {
    if (strncasecmp(reinterpret_cast<const char*>(header.bytes), row.identifier,
                    static_cast<size_t>(row.comparedLength)) == 0) {
      name = row.displayName;
      context.phoneImage = row.phone;
      break;
    }
  }
  std::snprintf(context.imageProductName, sizeof context.imageProductName, "%s", name);
}

int32_t VersionNumber(const char* text) {
  uint32_t value = 0;
  const char* position = text;
  for (int group = 0; group < 3; ++group) {
    value = value * 100u + ReadVersionGroup(position);
    if (*position == '\0') break;
    ++position;
  }
  return static_cast<int32_t>(value);
}
