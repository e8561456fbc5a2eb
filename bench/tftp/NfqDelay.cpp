// Holds every packet of a netfilter queue for a fixed time before letting it
// through: a stand-in for a network delay where the kernel has no netem.
//
//   nfq-delay QUEUE MICROSECONDS
//
// Packets are released in arrival order, each at its own arrival time plus
// the delay. Prints "ready" once the queue is bound.
#include <arpa/inet.h>
#include <libnetfilter_queue/libnetfilter_queue.h>
#include <linux/netfilter.h>
#include <sys/prctl.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

long delayNs = 1000000;

int64_t NowNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

void SleepUntil(int64_t ns) {
  timespec ts{static_cast<time_t>(ns / 1000000000LL), static_cast<long>(ns % 1000000000LL)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
  }
}

int OnPacket(nfq_q_handle* queue, nfgenmsg*, nfq_data* packet, void*) {
  // The kernel's receive time would be better, but it is not stamped for
  // locally sent packets; the packet reaches us within microseconds.
  const int64_t arrival = NowNs();
  uint32_t id = 0;
  if (nfqnl_msg_packet_hdr* header = nfq_get_msg_packet_hdr(packet)) id = ntohl(header->packet_id);
  SleepUntil(arrival + delayNs);
  return nfq_set_verdict(queue, id, NF_ACCEPT, 0, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s QUEUE MICROSECONDS\n", argv[0]);
    return 2;
  }
  const uint16_t queueNumber = static_cast<uint16_t>(atoi(argv[1]));
  delayNs = atol(argv[2]) * 1000L;
  prctl(PR_SET_TIMERSLACK, 1UL);  // wake on time, not up to 50 us late

  nfq_handle* handle = nfq_open();
  if (!handle) return 1;
  nfq_q_handle* queue = nfq_create_queue(handle, queueNumber, &OnPacket, nullptr);
  if (!queue || nfq_set_mode(queue, NFQNL_COPY_META, 0) < 0) {
    fprintf(stderr, "cannot bind queue %u\n", queueNumber);
    return 1;
  }
  printf("ready\n");
  fflush(stdout);
  const int fd = nfq_fd(handle);
  char buffer[65536] __attribute__((aligned));
  for (;;) {
    int n = static_cast<int>(recv(fd, buffer, sizeof buffer, 0));
    if (n < 0) continue;
    nfq_handle_packet(handle, buffer, n);
  }
}
