#!/bin/sh
# A menu returns the tag of the chosen item; an input menu can also rename an item (Extra, 3).
# The list height 0 sizes the list from its items.
desktop=$(kestro --title Setup --menu "Pick a desktop:" 0 0 0 \
    gnome "GNOME" \
    kde "KDE Plasma" \
    xfce "Xfce" 2>&1 >/dev/tty)
case $? in
0) echo "desktop: $desktop" ;;
1)
    echo "no desktop (Cancel)"
    exit 1
    ;;
*)
    [ -n "$desktop" ] && printf '%s\n' "$desktop" >&2
    echo "no desktop (Esc)"
    exit 255
    ;;
esac

answer=$(kestro --stdout --title Disks --inputmenu "Name the disks:" 0 0 0 \
    sda "System" \
    sdb "Data")
case $? in
0) echo "kept: $answer" ;;
3) echo "renamed: ${answer#RENAMED }" ;; # RENAMED <tag> <new text>
1) echo "disks unchanged (Cancel)" ;;
*) echo "disks unchanged (Esc)" ;;
esac
