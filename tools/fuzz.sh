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
    if [ "$target" = command_line ]; then
        # An error ends each input by jumping out past what the run had built, so this target's
        # memory grows with every input (about 150 KB): it fuzzes in rounds of fresh processes
        # with a bounded count each, sharing the corpus, until its time is up.
        end=$(($(date +%s) + seconds))
        while [ "$(date +%s)" -lt "$end" ]; do
            "$build/fuzz/${target}_fuzz" -runs=5000 -close_fd_mask=3 \
                -artifact_prefix="$build/$target-" "$corpus"
        done
        continue
    fi
    # The text caches keep what every input measured (about 1 KB an input in the layout target,
    # 1 GB in 30 s here), so the memory limit leaves room for a faster machine.
    "$build/fuzz/${target}_fuzz" -max_total_time="$seconds" -close_fd_mask=3 -rss_limit_mb=6144 \
        -artifact_prefix="$build/$target-" "$corpus"
done
