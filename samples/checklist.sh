#!/bin/sh
# A check list returns the tags that are on; a radio list the one tag that is on.
# --separate-output writes one tag per line, easy to loop over.
parts=$(kestro --title Setup --separate-output --checklist "Parts to install:" 0 0 0 \
    base "Base system" on \
    docs "Documentation" off \
    dev "Development tools" off 2>&1 >/dev/tty)
case $? in
0)
    for part in $parts; do
        echo "part: $part"
    done
    ;;
1)
    echo "nothing installed (Cancel)"
    exit 1
    ;;
*)
    [ -n "$parts" ] && printf '%s\n' "$parts" >&2
    echo "nothing installed (Esc)"
    exit 255
    ;;
esac

language=$(kestro --stdout --title Setup --radiolist "Language:" 0 0 0 \
    en English on \
    de Deutsch off \
    fr Francais off)
case $? in
0) echo "language: $language" ;;
1) echo "language unchanged (Cancel)" ;;
*) echo "language unchanged (Esc)" ;;
esac
