// What the flow does with what the user entered in the address and password
// windows (UpgradeUi hands the entries over), whichever front end asked.
#pragma once

#include <cstdint>
#include <string>

// IPv4 address in host order, or 0 when the text is not a valid address
// (7 to 15 characters of digits, "." and "*"; exactly four pieces of 0-255).
uint32_t ParseDottedAddress(const std::string& text);

// An entry of the address window: parses the address and, when it is valid, sets
// deviceAddress, deviceAddressText, a fresh tftpFileName and localAddress (the
// entry of localAddresses at selectedLocalIndex; -1 keeps the current one).
// Returns false, changing nothing but deviceAddress and deviceAddressText,
// when the text is not a valid address.
bool AcceptDeviceAddress(const std::string& addressText, int selectedLocalIndex);

// "/kiv%x.bi%d" with the next pseudo-random number and the stage digit.
std::string MakeTftpFileName(int stageDigit);

// An entry of the password window: user name and password, at most 126
// characters each, into AuthState.
void StorePasswordEntry(const std::string& userName, const std::string& password);

// "%u.%u.%u.%u", most significant byte first.
std::string DottedAddress(uint32_t address);
