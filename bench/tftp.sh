#!/usr/bin/env bash
# TFTP server speed.
#
# 1. Loopback: our server and tftpd-hpa serve the same 8 MiB image (16,384
#    blocks of 512 bytes) to curl, runs interleaved so that changes in the
#    machine's load hit both alike. Prints
#      tftp_loopback_ratio_vs_tftpd_hpa: <our median time / tftpd-hpa's>
#    and the same with curl asking both servers for 1,428-byte blocks:
#      tftp_loopback_blksize_ratio_vs_tftpd_hpa: <our median time / tftpd-hpa's>
# 2. Delay: inside a network namespace of its own whose loopback holds every
#    packet 1 ms (an iptables NFQUEUE rule and bench/tftp/NfqDelay.cpp; the
#    kernel has no netem), our server serves a 2,048-block image to curl.
#    The round trip is measured there with a lock-step UDP ping-pong just
#    before and after each run. Prints
#      tftp_delay_ratio_vs_limit: <median of time / (blocks x round trip)>
#    and, for reference, the same figure for tftpd-hpa serving that image.
#
# Usage: bench/tftp.sh BUILD_FOLDER   (needs root for the namespace and tftpd)
# TFTP_BENCH_RUNS and TFTP_BENCH_DELAY_RUNS set the numbers of runs.
set -euo pipefail

build=$(cd "${1:?usage: bench/tftp.sh BUILD_FOLDER}" && pwd)
bin=$build/bench/tftp
runs=${TFTP_BENCH_RUNS:-11}
delay_runs=${TFTP_BENCH_DELAY_RUNS:-5}
ours_address=127.0.6.200
hpa_address=127.0.6.201
name=/bench.img

work=$(mktemp -d /tmp/tftp-bench-XXXXXX)
namespace=kivtftp$$
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  ip netns del "$namespace" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

for tool in curl in.tftpd ip iptables; do
  command -v "$tool" >/dev/null || { echo "tftp bench: $tool is not installed" >&2; exit 1; }
done
for program in tftp-bench-server udp-pingpong nfq-delay; do
  [ -x "$bin/$program" ] || { echo "tftp bench: $bin/$program was not built" >&2; exit 1; }
done

now_ns() { date +%s%N; }

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The address the system sends from to reach $1 (run with the namespace
# prefix $2, if any): the server serves only read requests from it.
source_address_for() {
  ${2:-} ip -o route get "$1" | grep -o 'src [0-9.]*' | cut -d' ' -f2
}

# Starts our server in the background (optionally inside the namespace) and
# sets server_port to the port it bound. Not called inside a command
# substitution: that would run it in a subshell, and the server's PID would
# never reach pids, which the clean-up stops.
start_our_server() {
  local address=$1 image=$2 prefix=${3:-}
  local portfile=$work/port.$RANDOM
  $prefix "$bin/tftp-bench-server" "$address" 0 "$image" "$name" \
    "$(source_address_for "$address" "$prefix")" >"$portfile" 2>"$work/server.err" &
  pids+=($!)
  for _ in $(seq 100); do
    [ -s "$portfile" ] && break
    sleep 0.05
  done
  server_port=$(head -n1 "$portfile")
  [ -n "$server_port" ] || { echo "tftp bench: our server did not start: $(cat "$work/server.err")" >&2; exit 1; }
}

free_udp_port() {
  local port
  for _ in $(seq 50); do
    port=$((20000 + RANDOM % 20000))
    if ! ss -Hlun "sport = :$port" | grep -q .; then echo "$port"; return; fi
  done
  return 1
}

fetch_ms() {  # URL [CURL_OPTION...] -> milliseconds taken by curl to fetch it
  local url=$1 start end
  shift
  start=$(now_ns)
  curl -s -S "$@" -o /dev/null "$url"
  end=$(now_ns)
  echo $(((end - start) / 1000000))
}

# --- 1. loopback, ours against tftpd-hpa ---------------------------------
chmod 755 "$work"
head -c $((16384 * 512)) /dev/urandom >"$work/bench.img"
chmod 644 "$work/bench.img"

start_our_server "$ours_address" "$work/bench.img"
our_port=$server_port
hpa_port=$(free_udp_port)
in.tftpd -L -s -u nobody -a "$hpa_address:$hpa_port" "$work" &
pids+=($!)
sleep 0.3
our_url="tftp://$ours_address:$our_port/$name"
hpa_url="tftp://$hpa_address:$hpa_port/$name"

# Times curl against both servers, runs interleaved, and prints the figures
# named after $1; the rest are curl's options for every fetch.
compare_loopback() {
  local figure=$1
  shift
  # Both must serve the image byte-exact before their times mean anything.
  for url in "$our_url" "$hpa_url"; do
    curl -s -S "$@" -o "$work/fetched.img" "$url"
    cmp -s "$work/fetched.img" "$work/bench.img" || { echo "tftp bench: $url served other bytes" >&2; exit 1; }
  done
  : >"$work/ours.ms"
  : >"$work/hpa.ms"
  for i in $(seq "$runs"); do
    if ((i % 2)); then
      fetch_ms "$our_url" "$@" >>"$work/ours.ms"
      fetch_ms "$hpa_url" "$@" >>"$work/hpa.ms"
    else
      fetch_ms "$hpa_url" "$@" >>"$work/hpa.ms"
      fetch_ms "$our_url" "$@" >>"$work/ours.ms"
    fi
  done
  local ours_ms hpa_ms
  ours_ms=$(median <"$work/ours.ms")
  hpa_ms=$(median <"$work/hpa.ms")
  echo "${figure}_ms_ours: $ours_ms"
  echo "${figure}_ms_tftpd_hpa: $hpa_ms"
  awk -v a="$ours_ms" -v b="$hpa_ms" -v f="$figure" 'BEGIN { printf "%s_ratio_vs_tftpd_hpa: %.3f\n", f, a / b }'
}

compare_loopback tftp_loopback
compare_loopback tftp_loopback_blksize --tftp-blksize 1428

# --- 2. a namespace whose loopback delays every packet by 1 ms -----------
blocks=2048
head -c $((blocks * 512)) /dev/urandom >"$work/delay.img"
in_ns="ip netns exec $namespace"
ip netns add "$namespace"
$in_ns ip link set lo up
$in_ns ip addr add 127.0.0.2/8 dev lo
queue=$((100 + $$ % 1000))
$in_ns "$bin/nfq-delay" "$queue" 1000 >"$work/nfq.out" 2>"$work/nfq.err" &
pids+=($!)
for _ in $(seq 100); do
  grep -q ready "$work/nfq.out" 2>/dev/null && break
  sleep 0.05
done
grep -q ready "$work/nfq.out" || { echo "tftp bench: the delay queue did not start: $(cat "$work/nfq.err")" >&2; exit 1; }
$in_ns iptables -A OUTPUT -o lo -p udp -j NFQUEUE --queue-num "$queue"

start_our_server 127.0.0.2 "$work/delay.img" "$in_ns"
delay_port=$server_port
delay_url="tftp://127.0.0.2:$delay_port/$name"
$in_ns curl -s -S -o "$work/fetched-delay.img" "$delay_url"
cmp -s "$work/fetched-delay.img" "$work/delay.img" || { echo "tftp bench: delayed transfer served other bytes" >&2; exit 1; }
# tftpd-hpa serving the same image there shows what the client and the
# machine add to every round trip, whichever server answers.
chmod 644 "$work/delay.img"
hpa_delay_port=$(free_udp_port)
cp "$work/delay.img" "$work/bench.img"
$in_ns in.tftpd -L -s -u nobody -a "127.0.0.2:$hpa_delay_port" "$work" &
pids+=($!)
sleep 0.3
hpa_delay_url="tftp://127.0.0.2:$hpa_delay_port/$name"
: >"$work/hpa-delay.ratio"
# The machine's load moves the round trip from minute to minute, so each run
# is set against the mean of round trips measured just before and after it.
: >"$work/delay.ms"
: >"$work/rtt.us"
: >"$work/delay.ratio"
for _ in $(seq "$delay_runs"); do
  before=$($in_ns "$bin/udp-pingpong" 127.0.0.2 200)
  # Timed inside the namespace, so entering it costs nothing here.
  timed='s=$(date +%s%N); curl -s -S -o /dev/null "$1"; e=$(date +%s%N); echo $(((e - s) / 1000000))'
  ms=$($in_ns bash -c "$timed" _ "$delay_url")
  hpa_ms=$($in_ns bash -c "$timed" _ "$hpa_delay_url")
  after=$($in_ns "$bin/udp-pingpong" 127.0.0.2 200)
  rtt=$(awk -v a="$before" -v b="$after" 'BEGIN { print (a + b) / 2 }')
  echo "$ms" >>"$work/delay.ms"
  echo "$rtt" >>"$work/rtt.us"
  awk -v t="$ms" -v n="$blocks" -v r="$rtt" 'BEGIN { print t / (n * r / 1000) }' >>"$work/delay.ratio"
  awk -v t="$hpa_ms" -v n="$blocks" -v r="$rtt" 'BEGIN { print t / (n * r / 1000) }' >>"$work/hpa-delay.ratio"
done
delay_ms=$(median <"$work/delay.ms")
rtt_us=$(median <"$work/rtt.us")
echo "tftp_delay_round_trip_us: $rtt_us"
echo "tftp_delay_ms_ours: $delay_ms"
awk -v y="$(median <"$work/delay.ratio")" 'BEGIN { printf "tftp_delay_ratio_vs_limit: %.3f\n", y }'
awk -v y="$(median <"$work/hpa-delay.ratio")" 'BEGIN { printf "tftp_delay_ratio_vs_limit_tftpd_hpa: %.3f\n", y }'
