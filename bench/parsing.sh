#!/bin/sh
# Whole runs of the two readers of large inputs: an argument file holding a 100 000-item menu
# (--file), and a configuration file of many bindkey lines.
#   sh bench/parsing.sh [path/to/kestro] [bindkey line counts, default "20000 120000"]
# With valgrind: instructions of the whole menu run and of the tokenizer alone (per byte of the
# file). With strace: the read calls made on the argument file, from a regular file and from a
# pipe. The bindkey files are timed as CPU time (user + system) and peak memory, read at start-up
# of an info box and read and written again by --create-rc.
set -e
k=${1:-build/kestro}
counts=${2:-"20000 120000"}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
TERM=xterm
export TERM

# The menu's words as an argument file; End and Enter come from a file in place of the keyboard.
awk 'BEGIN { printf "--menu \"Pick one\" 0 0 0"; for (i = 1; i <= 100000; i++) printf " tag%d \"Item number %d\"", i, i; print "" }' >"$tmp/menu"
printf '\033OF\r' >"$tmp/keys"
bytes=$(wc -c <"$tmp/menu")
echo "argument file: $bytes bytes, 100000 items"

menu_run() {
    "$@" "$k" --file "$tmp/menu" <"$tmp/keys" >/dev/null 2>"$tmp/result"
}

# Instructions counted by callgrind; with a function name, only those inside that function.
instructions() {
    collect=$1; shift
    if [ -n "$collect" ]; then set -- --toggle-collect="$collect" "$@"; fi
    valgrind --tool=callgrind --callgrind-out-file="$tmp/cg" "$@" "$k" --file "$tmp/menu" \
        <"$tmp/keys" >/dev/null 2>/dev/null
    awk '/^(summary|totals):/ { print $2; exit }' "$tmp/cg"
}

menu_run
[ "$(cat "$tmp/result")" = tag100000 ] || { echo "the menu did not return its last tag" >&2; exit 1; }
if command -v valgrind >/dev/null 2>&1; then
    total=$(instructions "")
    tokenizer=$(instructions '*string_to_argv*')
    printf '%-44s %12s instructions\n' "menu from --file, End, Enter: whole run" "$total"
    printf '%-44s %12s instructions, %.2f per byte\n' "  in the tokenizer" "$tokenizer" \
        "$(awk -v t="$tokenizer" -v b="$bytes" 'BEGIN { print t / b }')"
else
    /usr/bin/time -o "$tmp/time" -f '%U %S' "$k" --file "$tmp/menu" <"$tmp/keys" >/dev/null 2>&1
    printf '%-44s %8.3f s CPU\n' "menu from --file, End, Enter: whole run" \
        "$(awk '{ print $1 + $2 }' "$tmp/time")"
fi
/usr/bin/time -o "$tmp/rss" -f %M "$k" --file "$tmp/menu" <"$tmp/keys" >/dev/null 2>&1
printf '%-44s %12s KB peak\n' "" "$(cat "$tmp/rss")"

# The read calls on the argument file's descriptor, from its opening to its closing.
if command -v strace >/dev/null 2>&1; then
    file_reads() {
        awk -v name="$1" '
            index($0, "\"" name "\"") && / = [0-9]+$/ { fd = $NF; open = 1; next }
            open && $0 ~ "^read\\(" fd "," { reads++ }
            open && $0 ~ "^close\\(" fd "\\)" { open = 0 }
            END { print reads + 0 }' "$tmp/strace"
    }
    strace -o "$tmp/strace" -e trace=openat,read,close "$k" --file "$tmp/menu" \
        <"$tmp/keys" >/dev/null 2>&1
    printf '%-44s %12s\n' "read calls on the file (regular file)" "$(file_reads "$tmp/menu")"
    # From a pipe the size is not known in advance: the descriptor is read until it ends.
    cat "$tmp/menu" | strace -o "$tmp/strace" -e trace=execve,read,close sh -c \
        'exec "$0" --file "&3" 3<&0 <"$1"' "$k" "$tmp/keys" >/dev/null 2>&1
    printf '%-44s %12s\n' "read calls on the file (pipe)" "$(awk '
        /^execve\(/ { program++ }
        program == 2 && /^close\(3\)/ { exit }
        program == 2 && /^read\(3,/ { n++ }
        END { print n + 0 }' "$tmp/strace")"
    strace -c -o "$tmp/strace" -e trace=read "$k" --file "$tmp/menu" <"$tmp/keys" >/dev/null 2>&1
    printf '%-44s %12s\n' "read calls of the whole run (strace -c)" \
        "$(awk '$NF == "read" { print $4 }' "$tmp/strace")"
fi

# Configuration files of bindkey lines with distinct widget names and a spread of keys.
cpu() {
    /usr/bin/time -o "$tmp/time" -f '%U %S %M' "$@" >/dev/null 2>&1 </dev/null || true
    awk '{ printf "%8.3f s CPU %9s KB peak", $1 + $2, $3 }' "$tmp/time"
}
for n in $counts; do
    awk -v n="$n" 'BEGIN {
        split("ITEM_NEXT ITEM_PREV PAGE_NEXT PAGE_PREV ENTER TOGGLE", names, " ")
        for (i = 0; i < n; i++) printf "bindkey widget%d ^%c %s\n", i, 65 + i % 26, names[1 + i % 6]
    }' >"$tmp/rc"
    printf '%-44s %s\n' "$n bindkey lines, info box start-up" \
        "$(KESTRORC="$tmp/rc" cpu "$k" --infobox hi 0 0)"
    printf '%-44s %s\n' "$n bindkey lines, --create-rc" \
        "$(KESTRORC="$tmp/rc" cpu "$k" --create-rc "$tmp/written")"
    grep -c '^bindkey ' "$tmp/written" | {
        read -r lines
        [ "$lines" -eq "$n" ] || echo "--create-rc wrote $lines bindings of $n" >&2
    }
done
