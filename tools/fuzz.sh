#!/bin/sh
# Builds the libFuzzer targets with clang and runs each one from its seed corpus for a bounded
# time; the inputs a run finds go to a scratch copy of the corpus, not into the repository.
#   sh tools/fuzz.sh [seconds per target, default 30]
set -e
cd "$(dirname "$0")/.."
seconds=${1:-30}
build=${FUZZ_BUILD_DIR:-build-fuzz}
sh tools/deps.sh clang libclang-rt-14-dev
CC=clang CXX=clang++ cmake -S . -B "$build" -DKESTRO_FUZZ=ON -DKESTRO_TESTS=OFF -DKESTRO_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
# Each target sets its own sanitizer options (the command line's runs without leak detection).
unset ASAN_OPTIONS UBSAN_OPTIONS
for target in argv_tokenizer command_line rc bindkey layout; do
    corpus="$build/corpus/$target"
    mkdir -p "$corpus"
    cp fuzz/corpus/"$target"/* "$corpus"/
    echo "fuzzing $target for $seconds s"
    "$build/fuzz/${target}_fuzz" -max_total_time="$seconds" -close_fd_mask=3 \
        -artifact_prefix="$build/$target-" "$corpus"
done
