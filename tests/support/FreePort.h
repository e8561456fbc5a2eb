// A port nobody uses on a loopback address just now, for a peer the test
// starts (it may be taken again before the peer binds it).
#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <string>

// type: SOCK_STREAM or SOCK_DGRAM.
uint16_t FreePort(const std::string& address, int type);
