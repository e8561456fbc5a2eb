// The address of a device as the user types it: a host name or a dotted IPv4
// address, optionally followed by ":" and a port from 1 to 65535. Nothing
// else reaches the HTTP client: no user name or password (which the client
// would send as Basic credentials), no scheme, no path.
#pragma once

#include <string>
#include <string_view>

// What is wrong with address, as a message that also says what to type;
// empty text when the address is usable.
std::string DeviceAddressProblem(std::string_view address);

inline bool IsUsableDeviceAddress(std::string_view address) { return DeviceAddressProblem(address).empty(); }
