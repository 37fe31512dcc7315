#!/bin/sh
# Input and password boxes: the text typed is the result.
# Two ways to capture it:
#   answer=$(kestro ... 2>&1 >/dev/tty)  the result is on standard error (the default); the box
#                                        is drawn on /dev/tty. An error message lands in the
#                                        variable too, so look at the status first.
#   answer=$(kestro --stdout ...)        the result is on standard output; errors stay on the
#                                        terminal.

host=$(kestro --title Network --inputbox "Host name:" 0 0 localhost 2>&1 >/dev/tty)
case $? in
0) echo "host: $host" ;;
1)
    echo "no host (Cancel)"
    exit 1
    ;;
*)
    [ -n "$host" ] && printf '%s\n' "$host" >&2 # an error message, if there was one
    echo "no host (Esc)"
    exit 255
    ;;
esac

# --insecure shows an asterisk for each character typed.
password=$(kestro --stdout --title Network --insecure --passwordbox "Password for $host:" 0 0)
case $? in
0) echo "password of ${#password} characters" ;;
1) echo "no password (Cancel)" ;;
*) echo "no password (Esc)" ;;
esac
