#!/bin/sh
# The list widgets with long lists, against the least a curses list box must do (limit_list),
# in one run: kestro's menu, check list, radio list, tree view and build list with 100,000 items
# given on the command line, in a 24 x 80 pseudo-terminal, keys from a file (End and Enter for the
# menu; End, Space and Enter for the others, so that each has a tag to print). Prints for each
# widget the instructions (callgrind, when valgrind is installed; else CPU seconds) and the peak
# RSS of both programs with their ratios, then the cost per item from 1,000 to 1,000,000 items:
# (cost at n items - cost at 100 items) / (n - 100), a full page either way, on the command line
# while the items fit in it,
# and through --file for every size (that column includes reading and splitting the file).
#   BUILD_DIR  build directory holding kestro and bench/limit_list (default: build)
#   KESTRO     the kestro binary to measure (default: the build directory's)
#   LOCALE     LC_ALL for the runs (default: C)
#   WIDGETS    the widgets to run (default: menu checklist radiolist treeview buildlist)
#   ITEMS      the items of the ratio runs (default: 100000)
#   SIZES      the sizes of the per-item curve (default: 1000 10000 100000 1000000; empty: none)
set -e
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
kestro=${KESTRO:-$PWD/$build/kestro}
limit="$PWD/$build/bench/limit_list"
widgets=${WIDGETS:-menu checklist radiolist treeview buildlist}
items=${ITEMS:-100000}
sizes=${SIZES-1000 10000 100000 1000000}
for program in "$kestro" "$limit"; do
    [ -x "$program" ] || { echo "$program is missing: build with -DKESTRO_BENCH=ON" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if command -v valgrind >/dev/null 2>&1; then unit=instructions; else unit=cpu-seconds; fi

# The arguments of one widget with n items, one per NUL-terminated entry. Every item is as long
# as any other whatever n is (t000000 "Item 000000"), so that the cost per item can stay the same.
make_arguments() {
    awk -v widget="$1" -v n="$2" 'BEGIN {
        printf "--%s%cPick one%c0%c0%c0%c", widget, 0, 0, 0, 0, 0
        for (i = 1; i <= n; i++) {
            printf "t%06d%cItem %06d%c", i - 1, 0, i - 1, 0
            if (widget != "menu") printf "off%c", 0
            if (widget == "treeview") printf "%d%c", i % 3, 0
        }
    }'
}

# The same as an argument file for --file: each entry quoted.
make_file() {
    awk -v widget="$1" -v n="$2" 'BEGIN {
        printf "--%s \"Pick one\" 0 0 0\n", widget
        for (i = 1; i <= n; i++) {
            printf "t%06d \"Item %06d\"", i - 1, i - 1
            if (widget != "menu") printf " off"
            if (widget == "treeview") printf " %d", i % 3
            printf "\n"
        }
    }'
}

# Runs the command whose NUL-separated arguments are in file $1 in a 24 x 80 pseudo-terminal,
# keys from file $2 (on standard input and on descriptor 3), the result into file $3. The
# arguments are handed over by exec, so that no shell holds them; the stack limit is raised so
# that the kernel takes 100,000 items on one command line.
cat >"$work/inside.sh" <<'EOF'
stty rows 24 cols 80 2>/dev/null
ulimit -s 262144 2>/dev/null || true
exec perl -e 'local $/ = "\0"; open(my $f, "<", shift) or die; my @a = <$f>; chomp @a;
              exec { $a[0] } @a or die "exec $a[0]: $!"' "$RUN_ARGS" <"$RUN_KEYS" 3<"$RUN_KEYS" 2>"$RUN_RESULT"
EOF
in_terminal() {
    RUN_ARGS=$1 RUN_KEYS=$2 RUN_RESULT=$3 TERM=xterm LC_ALL=${LOCALE:-C} \
        script -qec "sh $work/inside.sh" /dev/null </dev/null >/dev/null 2>&1 || true
}

# measure PROGRAM-ARGUMENTS KEYS: prints "cost rss result" for one program's whole run.
measure() {
    if [ "$unit" = instructions ]; then
        printf '%s\0' valgrind --tool=callgrind -q --callgrind-out-file="$work/cg.out" >"$work/run"
        cat "$1" >>"$work/run"
        rm -f "$work/cg.out"
        in_terminal "$work/run" "$2" "$work/result"
        cost=$(awk '/^(summary|totals):/ { print $2; exit }' "$work/cg.out")
    fi
    printf '%s\0' /usr/bin/time -o "$work/time" -f '%M %U %S' >"$work/run"
    cat "$1" >>"$work/run"
    in_terminal "$work/run" "$2" "$work/result"
    read -r rss user system <"$work/time"
    [ "$unit" = instructions ] || cost=$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')
    echo "$cost $rss $(tr -d '\n' <"$work/result" | cut -c1-40)"
}

# The program, then the widget's arguments. kestro takes its keys from descriptor 3, as the
# option at the end tells it (there it costs no shifting of the long list that it is taken out of).
with_program() {
    if [ "$1" = kestro ]; then
        printf '%s\0' "$kestro"
        cat "$2"
        printf '%s\0' --input-fd 3
    else
        printf '%s\0' "$limit"
        cat "$2"
    fi
}

keys_for() {
    if [ "$1" = menu ]; then printf '\033OF\r'; else printf '\033OF \r'; fi
}

echo "$items items, ${LOCALE:-C} locale, $unit; kestro against limit_list"
printf '%-10s %14s %14s %7s %10s %10s %7s  %s\n' widget kestro limit ratio "kestro KB" \
    "limit KB" ratio result
for widget in $widgets; do
    keys_for "$widget" >"$work/keys"
    make_arguments "$widget" "$items" >"$work/args"
    with_program kestro "$work/args" >"$work/kestro_args"
    with_program limit "$work/args" >"$work/limit_args"
    set -- $(measure "$work/kestro_args" "$work/keys")
    k_cost=$1 k_rss=$2 k_result=$3
    set -- $(measure "$work/limit_args" "$work/keys")
    l_cost=$1 l_rss=$2 l_result=$3
    same=$([ "$k_result" = "$l_result" ] && echo "$k_result" || echo "DIFFERENT: $k_result / $l_result")
    awk -v w="$widget" -v kc="$k_cost" -v lc="$l_cost" -v kr="$k_rss" -v lr="$l_rss" -v r="$same" \
        'BEGIN { printf "%-10s %14s %14s %6.2fx %10d %10d %6.2fx  %s\n", w, kc, lc, kc / lc, kr, lr, kr / lr, r }'
done

[ -n "$sizes" ] || exit 0
echo
echo "cost per item: (cost at n - cost at 100) / (n - 100), $unit"
printf '%-10s %9s %14s %14s %14s\n' widget items "command line" "--file" "limit"
# The kernel takes about 6 MB of arguments at most (the tree view's 100,000 items take 5.8 MB).
fits_command_line() { [ "$1" -le 100000 ]; }
for widget in $widgets; do
    keys_for "$widget" >"$work/keys"
    make_arguments "$widget" 100 >"$work/args"
    with_program kestro "$work/args" >"$work/run_args"
    base_line=$(measure "$work/run_args" "$work/keys" | cut -d' ' -f1)
    with_program limit "$work/args" >"$work/run_args"
    base_limit=$(measure "$work/run_args" "$work/keys" | cut -d' ' -f1)
    make_file "$widget" 100 >"$work/file"
    printf '%s\0' "$kestro" --file "$work/file" --input-fd 3 >"$work/run_args"
    base_file=$(measure "$work/run_args" "$work/keys" | cut -d' ' -f1)
    for n in $sizes; do
        line=- limit_cost=-
        if fits_command_line "$n"; then
            make_arguments "$widget" "$n" >"$work/args"
            with_program kestro "$work/args" >"$work/run_args"
            line=$(measure "$work/run_args" "$work/keys" | cut -d' ' -f1)
            with_program limit "$work/args" >"$work/run_args"
            limit_cost=$(measure "$work/run_args" "$work/keys" | cut -d' ' -f1)
        fi
        make_file "$widget" "$n" >"$work/file"
        printf '%s\0' "$kestro" --file "$work/file" --input-fd 3 >"$work/run_args"
        file=$(measure "$work/run_args" "$work/keys" | cut -d' ' -f1)
        awk -v w="$widget" -v n="$n" -v l="$line" -v bl="$base_line" -v f="$file" -v bf="$base_file" \
            -v m="$limit_cost" -v bm="$base_limit" 'function per(c, b) {
                return c == "-" ? "-" : sprintf("%.1f", (c - b) / (n - 100)) }
            BEGIN { printf "%-10s %9d %14s %14s %14s\n", w, n, per(l, bl), per(f, bf), per(m, bm) }'
    done
done
