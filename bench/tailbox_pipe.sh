#!/bin/sh
# Whole-run figures for a tail box following a named pipe, in a pseudo-terminal: the processor
# time it takes while the pipe has no writer and while a writer is idle (5 s each), and its peak
# memory once 1,000 and then 1,000,000 lines have come through, and 20 lines of a million
# characters after them (it keeps only what it shows).
#   BUILD_DIR  build directory holding the kestro binary (default: build)
#   IDLE_S     seconds of each idle measurement (default: 5)
set -e
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
idle=${IDLE_S:-5}
work=$(mktemp -d)
kestro="$PWD/$build/kestro"
pid=
cleanup() {
    exec 3>&- 2>/dev/null || true
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

mkfifo "$work/pipe"
# The terminal's input stays open and silent, so that the box is ended only by this script.
sleep 3600 | script -qec "echo \$\$ >$work/pid; exec $kestro --tailbox $work/pipe 10 60" /dev/null \
    >/dev/null &
while [ ! -s "$work/pid" ]; do sleep 0.1; done
pid=$(cat "$work/pid")
sleep 1

ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
# Processor time in per cent of one core over the idle period.
idle_share() {
    before=$(ticks)
    sleep "$idle"
    after=$(ticks)
    awk -v t="$((after - before))" -v hz="$hz" -v s="$idle" 'BEGIN { printf "%.2f", 100 * t / hz / s }'
}
peak_kb() { awk '/^VmHWM/ { print $2 }' "/proc/$pid/status"; }
read_bytes() { awk '/^rchar/ { print $2 }' "/proc/$pid/io"; }
# Writes the file into the pipe and waits until the box has read it all.
pass_file() {
    expected=$(($(read_bytes) + $(wc -c <"$1")))
    cat "$1" >&3
    while [ "$(read_bytes)" -lt "$expected" ]; do sleep 0.1; done
}

echo "no writer:   $(idle_share)% of a core over ${idle} s"
exec 3>"$work/pipe"
echo "idle writer: $(idle_share)% of a core over ${idle} s"
start_kb=$(peak_kb)
seq 1 1000 >"$work/lines"
pass_file "$work/lines"
after_thousand=$(peak_kb)
seq 1 1000000 >"$work/lines"
pass_file "$work/lines"
after_million=$(peak_kb)
echo "peak RSS: ${start_kb} kB before lines, ${after_thousand} kB after 1,000, ${after_million} kB after 1,001,000"
awk 'BEGIN { s = "x"; while (length(s) < 1000000) s = s s; s = substr(s, 1, 1000000)
    for (i = 0; i < 20; i++) print s }' >"$work/lines"
pass_file "$work/lines"
echo "peak RSS: $(peak_kb) kB after 20 more lines of 1,000,000 characters"
