#!/bin/sh
# Builds kestro and runs the whole test suite through CTest.
#   BUILD_DIR      build directory (default: build)
#   KESTRO_SANITIZE=ON  build with AddressSanitizer and UndefinedBehaviorSanitizer
set -e
cd "$(dirname "$0")/.."
sh tools/deps.sh
# Formatting is checked first: a source clang-format would change fails the run.
git ls-files -- '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -DKESTRO_SANITIZE="${KESTRO_SANITIZE:-OFF}" -DKESTRO_TESTS=ON -DKESTRO_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure --no-tests=error -j"$(nproc)" --timeout 120
