/*
 * Binds to port 0 so the kernel picks an unused port, reads the port back with getsockname, then
 * closes the socket.
 */
#include "FreePort.h"

#include <netinet/in.h>
#include <unistd.h>

#include "MakeAddress.h"

uint16_t FreePort(const std::string& address, int type) {
  const int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
  sockaddr_in bound = MakeAddress(address, 0);
  bind(fd, reinterpret_cast<sockaddr*>(&bound), sizeof bound);
  socklen_t length = sizeof bound;
  getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
  close(fd);
  return ntohs(bound.sin_port);
}
