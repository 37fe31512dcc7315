#!/bin/sh
# A tree view: each item has a tag, a text, a status and its depth in the tree; OK returns the
# tag of the chosen item.
target=$(kestro --title Install --treeview "Install into:" 0 0 0 \
    root "/" on 0 \
    usr "usr" off 1 \
    local "local" off 2 \
    opt "opt" off 1 2>&1 >/dev/tty)
case $? in
0) echo "target: $target" ;;
1) echo "no target (Cancel)" ;;
*)
    [ -n "$target" ] && printf '%s\n' "$target" >&2
    echo "no target (Esc)"
    ;;
esac
