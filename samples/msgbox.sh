#!/bin/sh
# Message, info and yes/no boxes. These boxes return no text: the exit status is the answer.
#   0 = Yes (or OK), 1 = No, 255 = Esc or an error (kestro prints the error itself).

# An info box draws its message and returns at once, leaving it on the screen.
kestro --title "Disk check" --infobox "Looking for disks..." 0 0

kestro --title "Disk check" --yesno "Two disks were found. Format them?" 0 0
case $? in
0)
    kestro --title "Disk check" --msgbox "Formatting would start now." 0 0
    echo "answer: yes"
    ;;
1) echo "answer: no" ;;
*)
    echo "answer: none (Esc)"
    exit 255
    ;;
esac
