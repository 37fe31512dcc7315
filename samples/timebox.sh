#!/bin/sh
# A time box returns the chosen time as hh:mm:ss, or in the --time-format given.
at=$(kestro --title Backup --timebox "Time of the backup:" 0 0 23 30 0 2>&1 >/dev/tty)
case $? in
0) echo "backup at $at" ;;
1) echo "no backup (Cancel)" ;;
*)
    [ -n "$at" ] && printf '%s\n' "$at" >&2
    echo "no backup (Esc)"
    ;;
esac
