#!/bin/sh
# Builds kestro and runs the whole test suite through CTest.
#   BUILD_DIR      build directory (default: build)
#   KESTRO_SANITIZE=ON  build with AddressSanitizer and UndefinedBehaviorSanitizer
set -e
cd "$(dirname "$0")/.."
sh tools/deps.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -DKESTRO_SANITIZE="${KESTRO_SANITIZE:-OFF}" -DKESTRO_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 120
