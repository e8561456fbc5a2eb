// An IPv4 address in host order, as the upgrader's calls take it.
#pragma once

#include <cstdint>
#include <string>

// dotted: a dotted quad, e.g. "127.0.5.1" gives 0x7f000501; 0 when it is not one.
uint32_t HostOrderAddress(const std::string& dotted);
