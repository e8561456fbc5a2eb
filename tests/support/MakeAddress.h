// IPv4 socket addresses for the tests' sockets.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <string>

// address in host order, e.g. 0x7f000001 for 127.0.0.1.
sockaddr_in MakeAddress(uint32_t address, uint16_t port);
// address as a dotted quad, e.g. "127.0.3.1"; INADDR_ANY when it is not one.
sockaddr_in MakeAddress(const std::string& address, uint16_t port);
