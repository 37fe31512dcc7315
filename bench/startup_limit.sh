#!/bin/sh
# Start-up to a drawn info box against its limit: kestro --infobox and the least curses program
# that puts up the same screen (bench/limit_infobox.c), each run whole in a 24 x 80 pseudo-terminal
# with TERM=xterm, in the C locale and in C.UTF-8. Prints the instructions of each (callgrind's
# total, when valgrind is installed; else the CPU time per run), their ratio and the peak RSS.
#   BUILD_DIR  build directory configured with -DKESTRO_BENCH=ON (default: build)
#   RUNS       runs per CPU-time figure without valgrind (default: 200)
set -e
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
runs=${RUNS:-200}
case $build in /*) ;; *) build="$PWD/$build" ;; esac
kestro="$build/kestro"
limit="$build/bench/limit_infobox"
for program in "$kestro" "$limit"; do
    if [ ! -x "$program" ]; then
        echo "no $program: build with -DKESTRO_BENCH=ON first" >&2
        exit 1
    fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/home"

# Both programs get the same small environment: no configuration file, no options from it.
in_terminal() { # locale, command line
    env -i PATH=/usr/bin:/bin HOME="$work/home" TERM=xterm LC_ALL="$1" \
        script -qec "stty rows 24 cols 80; $2" /dev/null </dev/null >/dev/null
}

instructions() { # locale, program and arguments
    in_terminal "$1" "valgrind --tool=callgrind --trace-children=no --log-file=$work/log \
        --callgrind-out-file=$work/out $2"
    sed -n 's/^summary: //p' "$work/out"
}

cpu_ms() { # locale, program and arguments: milliseconds of user and system time per run
    printf 'i=0\nwhile [ $i -lt %s ]; do %s; i=$((i + 1)); done\n' "$runs" "$2" >"$work/loop"
    in_terminal "$1" "/usr/bin/time -o $work/cpu -f '%U %S' sh $work/loop"
    awk -v n="$runs" '{ printf "%.3f", ($1 + $2) * 1000 / n }' "$work/cpu"
}

peak_kib() { # locale, program and arguments
    in_terminal "$1" "/usr/bin/time -o $work/rss -f %M $2"
    cat "$work/rss"
}

box="$kestro --infobox \"Working, please wait...\" 0 0"
if command -v valgrind >/dev/null; then
    measure=instructions
    unit="instructions"
else
    measure=cpu_ms
    unit="ms CPU per run"
fi
printf '%-8s %14s %14s %7s %12s %12s   (%s)\n' locale kestro limit ratio "kestro KiB" "limit KiB" "$unit"
for locale in C C.UTF-8; do
    k=$($measure "$locale" "$box")
    l=$($measure "$locale" "$limit")
    k_rss=$(peak_kib "$locale" "$box")
    l_rss=$(peak_kib "$locale" "$limit")
    awk -v loc="$locale" -v k="$k" -v l="$l" -v kr="$k_rss" -v lr="$l_rss" 'BEGIN {
        printf "%-8s %14s %14s %6.3fx %12s %12s\n", loc, k, l, k / l, kr, lr
    }'
done
