/*
 * Builds IPv4 socket addresses, turning host-order numbers into network order.
 */
#include "MakeAddress.h"

#include <arpa/inet.h>

sockaddr_in MakeAddress(uint32_t address, uint16_t port) {
  sockaddr_in made{};
  made.sin_family = AF_INET;
  made.sin_addr.s_addr = htonl(address);
  made.sin_port = htons(port);
  return made;
}

sockaddr_in MakeAddress(const std::string& address, uint16_t port) {
  // Starts from INADDR_ANY, so a string that is not a dotted quad leaves the any address in place.
  sockaddr_in made = MakeAddress(uint32_t{INADDR_ANY}, port);
  inet_pton(AF_INET, address.c_str(), &made.sin_addr);
  return made;
}
