#!/usr/bin/env bash
# Installs what is missing, builds, and runs one of:
#   ./setup.sh run    build in Release and start the application (orbelin ui), opened in the desktop's
#                     browser, or with its address printed where there is no desktop
#   ./setup.sh play   build in Release and play the top station of the device's country (orbelin)
#   ./setup.sh test   build and run every test (Release, AddressSanitizer + UBSan, ThreadSanitizer),
#                     the browser tests included (chromium, and playwright-core through `npm ci` in tests/e2e),
#                     then run each libFuzzer target for a bounded time on its corpus; a stage the machine
#                     has too few cores for, or that would end too close to CI's 90 minutes, is skipped
#                     (it says so), and it ends with a summary of the stages: passed, skipped and why, failed
# Works as root or, for the package installation, through sudo.
set -euo pipefail
cd "$(dirname "$0")"

mode="${1:-}"
case "$mode" in
  run|play|test) ;;
  *) echo "usage: $0 run|play|test" >&2; exit 2 ;;
esac

packages=(
  build-essential cmake pkg-config ca-certificates
  libavformat-dev libavcodec-dev libavutil-dev libswresample-dev libmp3lame-dev
  libcurl4-openssl-dev libxml2-dev libboost-dev libboost-regex-dev libsqlite3-dev
  nlohmann-json3-dev libssl-dev zlib1g-dev libplist-dev libcpp-httplib-dev libpulse-dev libasound2-dev libicu-dev libsystemd-dev
  fonts-quicksand fonts-open-sans fonts-wqy-microhei xdg-utils dbus-daemon
)
# What only the tests need (run and play build without tests and benchmarks).
if [ "$mode" = test ]; then
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev icecast2 ffmpeg lame openssl curl libplist-utils clang-14 libclang-rt-14-dev clang-format-14
             chromium nodejs iproute2 playerctl desktop-file-utils)
  # npm comes with Debian's nodejs as a package of its own; a nodejs that bundles it needs none.
  command -v npm >/dev/null 2>&1 || packages+=(npm)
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

if [ "$mode" = test ]; then
  # The browser tests' Playwright, exactly as tests/e2e/package-lock.json pins it.
  if ! (cd tests/e2e && npm ci --no-audit --no-fund --loglevel=error </dev/null); then
    echo "setup.sh: 'npm ci' in tests/e2e failed: the browser tests need playwright-core from the npm" \
      "registry (check the network, or npm's registry and proxy settings)" >&2
    exit 1
  fi
fi

# Each target's .cpp files are compiled 16 at a time as one unity file: a build from scratch then
# parses the shared headers a sixteenth as often (about a fifth of the compile time).
build() {  # build <dir> <cmake options...>
  local dir="$1"; shift
  cmake -S . -B "$dir" -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16 "$@" >/dev/null &&
    cmake --build "$dir" -j "$jobs"
}

if [ "$mode" = run ]; then
  build build/release -DCMAKE_BUILD_TYPE=Release -DZKX_BUILD_TESTS=OFF -DZKX_BUILD_BENCH=OFF
  # The application, served on loopback until Ctrl-C; a desktop session gets it in its browser.
  args=(ui --serve --device auto --print-url)
  if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && command -v xdg-open >/dev/null 2>&1; then
    args+=(--open-browser)
  else
    echo "setup.sh: no desktop to open a browser on: open the address below in one" >&2
  fi
  exec build/release/bin/orbelin "${args[@]}"
fi

if [ "$mode" = play ]; then
  build build/release -DCMAKE_BUILD_TYPE=Release -DZKX_BUILD_TESTS=OFF -DZKX_BUILD_BENCH=OFF
  # The system's program: the top station of the device's country from the packaged catalogue,
  # through the sound manager, for 30 seconds. Without a network it prints the player's
  # "Error: Try other radio." and exits with 1.
  exec build/release/bin/orbelin play --seconds 30
fi

# The test stages. Each one builds and runs; a failure fails the command but the later stages
# still run, so that one run tells everything. A stage the machine is too small for is skipped and
# said so, never counted as passed; ZKX_TEST_ALL_STAGES=1 runs every stage whatever the machine.
summary=()
failures=0
declare -A took  # stage name -> its seconds
stage() {  # stage <name> <function> [<build folder>]: runs the function, timed, and records how it went
  local name="$1" start=$SECONDS failed_log="${3:-}/Testing/Temporary/LastTestsFailed.log"
  echo "setup.sh: stage $name" >&2
  [ -z "${3:-}" ] || rm -f "$failed_log"
  local ok=1
  "$2" || ok=0
  took[$name]=$((SECONDS - start))
  if [ "$ok" = 1 ]; then
    summary+=("passed   $name (${took[$name]} s)")
  else
    summary+=("FAILED   $name (${took[$name]} s)")
    failures=$((failures + 1))
    # The failed tests' names go into the summary too, as the end of the output is what gets read.
    if [ -n "${3:-}" ] && [ -f "$failed_log" ]; then
      while IFS=: read -r _ test; do summary+=("           $test"); done < <(head -n 20 "$failed_log")
    fi
  fi
}
skip() {  # skip <name> <why>
  echo "setup.sh: skipping stage $1: $2" >&2
  summary+=("skipped  $1: $2")
}
# CI ends a run after 90 minutes (ZKX_TEST_LIMIT_MINUTES sets another limit). A stage that would end
# less than five minutes before the limit is skipped, and said so. Its time is estimated from the
# stages before it on this machine, at the ratios measured on 8 cores: the AddressSanitizer stage takes
# up to 1.8 times the Release one, the ThreadSanitizer stage about as long as the AddressSanitizer one,
# the libFuzzer stage a third of the Release one.
limit_minutes="${ZKX_TEST_LIMIT_MINUTES:-90}"
fits() {  # fits <name> <estimated seconds>: true when the stage should end in time, else says why not
  [ "${ZKX_TEST_ALL_STAGES:-0}" = 1 ] && return 0
  local left=$((limit_minutes * 60 - 300 - SECONDS))
  [ "$2" -le "$left" ] && return 0
  skip "$1" "it would take about $((($2 + 59) / 60)) minutes, and $((SECONDS / 60)) of the $limit_minutes-minute limit have gone (ZKX_TEST_ALL_STAGES=1 runs it)"
  return 1
}
needs_cores() {  # needs_cores <name> <cores>: true when the stage may run here, else says why not
  [ "${ZKX_TEST_ALL_STAGES:-0}" = 1 ] && return 0
  [ "$jobs" -ge "$2" ] && return 0
  skip "$1" "needs $2 cores to fit CI's 90 minutes, this machine has $jobs (ZKX_TEST_ALL_STAGES=1 runs it)"
  return 1
}

# The tests' real-time waits (servers starting, a browser settling a gesture) have deadlines that
# ZKX_TEST_TIMEOUT_SCALE multiplies: by the load per core when each stage's tests start, rounded up,
# from 1 to 4 (or as the caller set it), and by the slowdown of the sanitizer stages. The load is read
# again for every stage, since other work on the machine may begin while this command runs; the
# browser tests read it again at each wait (ZKX_TEST_SLOWDOWN, tests/e2e/app.mjs).
caller_scale="${ZKX_TEST_TIMEOUT_SCALE:-}"
scale() {  # scale <stage's slowdown>
  local base="$caller_scale"
  [ -n "$base" ] ||
    base="$(awk -v cores="$jobs" '{ s = int($1 / cores + 0.999); print (s < 1 ? 1 : s > 4 ? 4 : s) }' /proc/loadavg)"
  awk -v a="$base" -v b="$1" 'BEGIN { s = a * b; print (s > 100 ? 100 : s) }'
}

# The Release build treats every warning as an error.
release() {
  build build/release -DCMAKE_BUILD_TYPE=Release -DZKX_WERROR=ON &&
    ZKX_TEST_TIMEOUT_SCALE="$(scale 1)" ZKX_TEST_SLOWDOWN=1 ctest --test-dir build/release --output-on-failure -j "$jobs" --timeout 900
}

# AddressSanitizer + UBSan, at -O1 (CMakeLists.txt): its tests run about twice as fast as at -O0.
asan() {
  build build/asan -DCMAKE_BUILD_TYPE=Debug -DZKX_SANITIZE_ADDRESS=ON -DZKX_BUILD_BENCH=OFF &&
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" \
      UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ZKX_TEST_TIMEOUT_SCALE="$(scale 2)" ZKX_TEST_SLOWDOWN=2 ctest --test-dir build/asan --output-on-failure -j "$jobs" --timeout 900
}

# ThreadSanitizer: the whole suite again, optimised (-O2: TSan slows code 5 to 15 times).
# A report fails the test that made it. tests/tsan.supp holds the few suppressions for
# system libraries TSan cannot see into, never for our code. setarch -R turns off address
# randomisation for the tests, as TSan needs its fixed memory layout on kernels that
# randomise more bits than it expects.
# Half the processors run tests: a TSan test runs many threads, each slowed down, and the players'
# tests keep real-time pace with their servers; every wait for an event gets three times its time.
tsan() {
  build build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZKX_SANITIZE_THREAD=ON -DZKX_BUILD_BENCH=OFF &&
    TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp" \
      ZKX_TEST_TIMEOUT_SCALE="$(scale 3)" ZKX_TEST_SLOWDOWN=3 setarch "$(uname -m)" -R \
      ctest --test-dir build/tsan --output-on-failure -j "$(( jobs > 3 ? jobs / 2 : 2 ))" --timeout 900
}

# libFuzzer targets: their own clang configuration; each runs for a bounded
# time from its corpus in tests/fuzz/corpus/<Name>/, which it only reads (new
# inputs land in a scratch folder, crash inputs in build/fuzz/). The targets
# run side by side, one per processor, each for 20 seconds: a target is one
# thread, and one after another they took five minutes. Each one's output goes
# to build/fuzz/logs/<Name>.log; a crashed one's end is printed.
fuzz() {
  cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZKX_BUILD_FUZZ=ON -DZKX_BUILD_TESTS=OFF \
    -DZKX_BUILD_BENCH=OFF -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16 \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null &&
    cmake --build build/fuzz -j "$jobs" --target zkx_fuzz || return 1
  local target name logs=build/fuzz/logs crashed=0
  rm -rf "$logs" && mkdir -p "$logs"
  for target in build/fuzz/bin/fuzz_*; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
    name="${target##*/fuzz_}"
    (
      scratch="$(mktemp -d)" rc=0
      "$target" -max_total_time=20 -timeout=10 -rss_limit_mb=2048 -artifact_prefix=build/fuzz/ \
        "$scratch" "tests/fuzz/corpus/$name" >"$logs/$name.log" 2>&1 || rc=$?
      echo "$rc" >"$logs/$name.rc"
      rm -rf "$scratch"
    ) &
  done
  wait
  for target in build/fuzz/bin/fuzz_*; do
    name="${target##*/fuzz_}"
    if [ "$(cat "$logs/$name.rc" 2>/dev/null)" = 0 ]; then
      echo "fuzz $name: $(grep -m1 '^Done ' "$logs/$name.log" || echo passed)"
    else
      echo "fuzz $name: FAILED ($logs/$name.log)"
      tail -n 40 "$logs/$name.log"
      crashed=1
    fi
  done
  return "$crashed"
}

# A sanitizer stage takes about twice the Release one (32 minutes on 2 cores of a busy machine,
# measured): on 2 cores only Release fits CI's 90 minutes with a margin.
# The C++ files that the last commit changed (all that a merge brought in) match .clang-format.
format() {
  CLANG_FORMAT=clang-format-14 tools/check-format HEAD~1
}

if git rev-parse -q --verify 'HEAD~1^{commit}' >/dev/null; then stage "Format" format
else skip "Format" "the clone holds no commit before HEAD to compare with"; fi
stage "Release" release build/release
release_time="${took[Release]}"
asan_estimate=$((release_time * 18 / 10))
if needs_cores "AddressSanitizer + UBSan" 4 && fits "AddressSanitizer + UBSan" "$asan_estimate"; then
  stage "AddressSanitizer + UBSan" asan build/asan
fi
if needs_cores "libFuzzer" 4 && fits "libFuzzer" $((release_time / 3)); then stage "libFuzzer" fuzz; fi
# The longest stage last: on a slow machine it is the one left out.
if needs_cores "ThreadSanitizer" 6 && fits "ThreadSanitizer" "${took[AddressSanitizer + UBSan]:-$asan_estimate}"; then
  stage "ThreadSanitizer" tsan build/tsan
fi

echo
echo "setup.sh test on $jobs cores, $((SECONDS / 60)) min:"
printf '  %s\n' "${summary[@]}"
[ "$failures" -eq 0 ]
