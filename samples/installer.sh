#!/bin/sh
# An installer in four boxes: ask, choose the parts, show the progress, say it is done.
# Every box's status is looked at; Esc or an error ends the installer.
title="kestro demo installer"

kestro --title "$title" --yesno "Install the demo files now?" 0 0
case $? in
0) ;;
1)
    echo "installation declined"
    exit 1
    ;;
*)
    echo "installation stopped (Esc)"
    exit 255
    ;;
esac

parts=$(kestro --title "$title" --separate-output --checklist "Parts to install:" 0 0 0 \
    base "Base files" on \
    docs "Documentation" on \
    extra "Extra samples" off 2>&1 >/dev/tty)
case $? in
0) ;;
1)
    echo "installation cancelled"
    exit 1
    ;;
*)
    [ -n "$parts" ] && printf '%s\n' "$parts" >&2
    echo "installation stopped (Esc)"
    exit 255
    ;;
esac
[ -n "$parts" ] || parts=base

count=$(echo $parts | wc -w)
done_parts=0
for part in $parts; do
    # The real work goes here.
    done_parts=$((done_parts + 1))
    echo XXX
    echo "Installing $part..."
    echo XXX
    echo $((done_parts * 100 / count))
done | kestro --title "$title" --gauge "Installing..." 8 50 0 || exit

kestro --title "$title" --msgbox "The demo files are installed." 0 0
echo "installed:" $parts
