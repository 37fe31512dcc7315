#!/bin/sh
# File and directory selectors return the path in their entry line; Tab moves between the
# entry, the lists and the buttons.
file=$(kestro --stdout --title Open --fselect "$HOME/" 14 60)
case $? in
0) echo "file: $file" ;;
1)
    echo "no file (Cancel)"
    exit 1
    ;;
*)
    echo "no file (Esc)"
    exit 255
    ;;
esac

dir=$(kestro --stdout --title "Save into" --dselect "$HOME/" 14 60)
case $? in
0) echo "directory: $dir" ;;
1) echo "no directory (Cancel)" ;;
*) echo "no directory (Esc)" ;;
esac
