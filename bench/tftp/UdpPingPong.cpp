// Lock-step UDP round trips: the median of COUNT exchanges of a small
// datagram between two sockets, printed in microseconds.
//
//   udp-pingpong ADDRESS COUNT
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// Binds a UDP socket to the given address with port zero, so the system picks a free port;
// getsockname then reads that port back into bound. Each receive on the socket gives up after 2
// seconds.
int BoundSocket(in_addr address, sockaddr_in& bound) {
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr = address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) return -1;
  socklen_t length = sizeof bound;
  getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
  timeval timeout{2, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  return fd;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s ADDRESS COUNT\n", argv[0]);
    return 2;
  }
  in_addr address{};
  if (inet_pton(AF_INET, argv[1], &address) != 1) return 2;
  const int count = atoi(argv[2]);
  sockaddr_in pingAddress{}, pongAddress{};
  int ping = BoundSocket(address, pingAddress);
  int pong = BoundSocket(address, pongAddress);
  if (ping < 0 || pong < 0) return 1;

  // The echo thread sends each datagram back to its sender. When no datagram comes within the
  // 2-second timeout, recvfrom fails and the thread ends early, so join never waits forever.
  std::thread echo([&] {
    char buffer[64];
    for (int i = 0; i < count; ++i) {
      sockaddr_in from{};
      socklen_t length = sizeof from;
      ssize_t n = recvfrom(pong, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
      if (n <= 0) return;
      sendto(pong, buffer, static_cast<size_t>(n), 0, reinterpret_cast<sockaddr*>(&from), length);
    }
  });
  std::vector<double> rounds;
  char buffer[64] = "ping";
  for (int i = 0; i < count; ++i) {
    auto start = std::chrono::steady_clock::now();
    sendto(ping, buffer, 4, 0, reinterpret_cast<sockaddr*>(&pongAddress), sizeof pongAddress);
    // A lost datagram or a timeout ends the loop; the rounds measured so far are still used.
    if (recv(ping, buffer, sizeof buffer, 0) <= 0) break;
    rounds.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  echo.join();
  if (rounds.empty()) return 1;
  std::sort(rounds.begin(), rounds.end());
  // The middle of the sorted rounds; with an even count this is the upper of the two middle
  // values, e.g. four rounds print the third smallest.
  printf("%.1f\n", rounds[rounds.size() / 2]);
  return 0;
}
