/*
 * Checks the device address check from both sides. The first test holds addresses that
 * DeviceAddressProblem must accept with an empty string and IsUsableDeviceAddress must call
 * usable. The second holds addresses for which DeviceAddressProblem must return one specific
 * sentence followed by the shared hint. Because each rejected address expects exactly one
 * sentence, the table also fixes which fault is reported when an address could be read more than
 * one way.
 */
#include <gtest/gtest.h>

#include <string>

#include "DeviceAddress.h"

namespace {

// Every rejection ends with this hint, added straight after the specific sentence. It starts with
// a space so the two read as consecutive sentences.
const std::string kWhatToType =
    " Type a host name or an IPv4 address, followed by \":\" and a port when it is not 80 (eg 10.0.1.1:123).";

TEST(DeviceAddress, HostNamesAndIpv4AddressesWithAnOptionalPortAreUsable) {
  // These are the edges of what is accepted: ports 1 and 65535, a one-letter name, a trailing dot
  // before the port, a label starting with a digit, and a label of exactly 63 characters, whose
  // 64-character twin is rejected below.
  const std::string usable[] = {
      "10.0.1.1",
      "10.0.1.1:123",
      "127.0.0.1:65535",
      "0.0.0.0:1",
      "kiv-800.lab.example",
      "KIV800",
      "a",
      "lab.example.:8080",
      "2lab.example",
      std::string(63, 'x') + ".example",
  };
  for (const std::string& address : usable) {
    // Both functions are checked on each address so the yes/no form cannot drift from the message
    // form.
    EXPECT_EQ(DeviceAddressProblem(address), "") << address;
    EXPECT_TRUE(IsUsableDeviceAddress(address)) << address;
  }
}

TEST(DeviceAddress, EverythingElseSaysWhatIsWrong) {
  struct Case {
    std::string address;
    std::string problem;
  };
  const std::string credentials = "An address cannot hold a user name or password.";
  const std::string path = "An address has no \"http://\" and no path.";
  const std::string port = "The port must be a number from 1 to 65535.";
  const std::string ipv4 = "An IPv4 address is four numbers from 0 to 255 separated by dots.";
  const std::string hostName = "A host name holds only letters, digits, \"-\" and \".\".";
  const Case cases[] = {
      {"", "There is no address."},
      {"admin:secret@10.0.0.5", credentials},
      {"@10.0.0.5", credentials},
      {"http://10.0.0.5", path},
      {"10.0.0.5/admin", path},
      {"10.0.0.5?x", path},
      {"10.0.0.5:0", port},
      {"10.0.0.5:65536", port},
      {"10.0.0.5:", port},
      {"10.0.0.5:080", port},
      {"10.0.0.5:+80", port},
      {"10.0.0.5:8 0", port},
      {"10.0.0.5:80:81", "An address holds one \":\" at most, before its port."},
      {"[::1]:80", "An address holds one \":\" at most, before its port."},
      {":80", "The host name is missing."},
      {"10.0.0.256", ipv4},
      {"10.1", ipv4},
      {"010.0.0.1", ipv4},
      {"0x7f.1", ipv4},
      {"1.2.3.4.5", ipv4},
      {"lab.5", ipv4},
      {"ex ample", hostName},
      {" 10.0.0.5", ipv4},
      {" lab", hostName},
      {"-lab", hostName},
      {"lab-.example", hostName},
      {"lab_1", hostName},
      {"a..b", hostName},
      {".", hostName},
      {"caf\xE9", hostName},
      {std::string(64, 'x') + ".example", hostName},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DeviceAddressProblem(c.address), c.problem + kWhatToType) << c.address;
    EXPECT_FALSE(IsUsableDeviceAddress(c.address)) << c.address;
  }
}

}  // namespace
