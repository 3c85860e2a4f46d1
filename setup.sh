#!/usr/bin/env bash
# Installs what is missing, builds, and runs one of:
#   ./setup.sh play   build in Release and play a public station for 30 seconds
#   ./setup.sh test   build and run every test (Release, then AddressSanitizer + UBSan)
# Works as root or, for the package installation, through sudo.
set -euo pipefail
cd "$(dirname "$0")"

mode="${1:-}"
case "$mode" in
  play|test) ;;
  *) echo "usage: $0 play|test" >&2; exit 2 ;;
esac

packages=(
  build-essential cmake pkg-config ca-certificates
  libavformat-dev libavcodec-dev libavutil-dev libswresample-dev libmp3lame-dev
  libcurl4-openssl-dev libxml2-dev libboost-dev libboost-regex-dev libsqlite3-dev
  nlohmann-json3-dev libssl-dev zlib1g-dev libplist-dev libcpp-httplib-dev libpulse-dev libasound2-dev
)
if [ "$mode" = test ]; then
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev icecast2 ffmpeg lame openssl curl)
else
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}" >&2
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
fi

jobs="$(nproc)"

build() {  # build <dir> <cmake options...>
  local dir="$1"; shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

if [ "$mode" = play ]; then
  build build/release -DCMAKE_BUILD_TYPE=Release -DZKX_BUILD_TESTS=OFF -DZKX_BUILD_BENCH=OFF
  # Radio France's FIP, an Icecast MP3 stream with song titles. Without a
  # network the tool prints its error event and exits with its code.
  exec build/release/bin/zkx play http://icecast.radiofrance.fr/fip-midfi.mp3 --sink auto --seconds 30
fi

build build/release -DCMAKE_BUILD_TYPE=Release
ctest --test-dir build/release --output-on-failure -j "$jobs" --timeout 900

build build/asan -DCMAKE_BUILD_TYPE=Debug -DZKX_SANITIZE_ADDRESS=ON -DZKX_BUILD_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan --output-on-failure -j "$jobs" --timeout 900
