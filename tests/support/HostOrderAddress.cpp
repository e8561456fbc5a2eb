/*
 * Parses with inet_pton, then turns network order into host order.
 */
#include "HostOrderAddress.h"

#include <arpa/inet.h>

uint32_t HostOrderAddress(const std::string& dotted) {
  in_addr address{};
  if (inet_pton(AF_INET, dotted.c_str(), &address) != 1) return 0;
  return ntohl(address.s_addr);
}
