#!/bin/sh
# A tail box follows a growing file, such as the log of a job running in the background.
log=$(mktemp)
echo "install started" >"$log"
(
    for step in 1 2; do
        sleep 1 # the real work goes here
        echo "step $step done" >>"$log"
    done
) &
writer=$!
trap 'kill $writer 2>/dev/null; rm -f "$log"' EXIT

kestro --title "Install log" --tailbox "$log" 10 50
case $? in
0) echo "log closed" ;;
*) echo "log closed with Esc" ;;
esac
