#!/usr/bin/env bash
# Instructions per second of audio: the whole chain (bench_ChainPlayback)
# against `ffmpeg -f null` decoding the same MP3 file, both counted by
# callgrind. Goal: the chain at most 1.3 times ffmpeg.
#
#   bench/callgrind_chain.sh [BUILD_DIR] [SECONDS]    (default build/release, 30)
set -euo pipefail
build="${1:-build/release}"
seconds="${2:-30}"
chain="$build/bin/bench_ChainPlayback"
[ -x "$chain" ] || { echo "no $chain: build the benchmarks first" >&2; exit 1; }
for program in valgrind ffmpeg; do
  command -v "$program" >/dev/null || { echo "$program is not installed" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
ffmpeg -hide_banner -nostdin -loglevel error -f lavfi -i "sine=frequency=440:duration=$seconds" \
  -f lavfi -i "anoisesrc=color=pink:amplitude=0.3:duration=$seconds" -filter_complex amerge=inputs=2 \
  -ac 2 -ar 44100 -c:a libmp3lame -b:a 128k "$work/fixture.mp3"

# FFmpeg's image codecs pull in libhwy, whose start-up reads the time stamp
# counter with RDTSCP even where the processor does not offer it (virtual
# machines); valgrind then stops the program. A stand-in for that one timer
# function, preloaded into both programs alike, keeps them running.
cat >"$work/hwy_timer.cpp" <<'CPP'
#include <cstdint>
namespace hwy { namespace platform { uint64_t TimerResolution() { return 1; } } }
CPP
c++ -shared -fPIC -O2 -o "$work/hwy_timer.so" "$work/hwy_timer.cpp"
export LD_PRELOAD="$work/hwy_timer.so"

# The total of instructions (Ir) of a callgrind run, all threads together.
instructions() {  # instructions <out-file>
  grep -h '^summary:' "$1"* | awk '{ sum += $2 } END { print sum }'
}

ZKX_AUDIO_SINK=null valgrind --tool=callgrind --callgrind-out-file="$work/chain.out" \
  "$chain" "$work/fixture.mp3" 2>"$work/chain.log" || { cat "$work/chain.log" >&2; exit 1; }
valgrind --tool=callgrind --callgrind-out-file="$work/ffmpeg.out" \
  ffmpeg -hide_banner -nostdin -loglevel error -i "$work/fixture.mp3" -f null - 2>"$work/ffmpeg.log" \
  || { cat "$work/ffmpeg.log" >&2; exit 1; }

chain_ir="$(instructions "$work/chain.out")"
ffmpeg_ir="$(instructions "$work/ffmpeg.out")"
awk -v c="$chain_ir" -v f="$ffmpeg_ir" -v s="$seconds" 'BEGIN {
  printf "Instructions per second of audio (%d s, 128 kbit/s stereo MP3 at 44.1 kHz)\n", s
  printf "  %-34s %14.0f\n", "whole chain (bench_ChainPlayback)", c / s
  printf "  %-34s %14.0f\n", "ffmpeg -f null", f / s
  printf "  chain / ffmpeg: %.2fx (goal <= 1.30x)\n", c / f
}'
