#!/bin/sh
# A mixed gauge draws the state of several steps and the overall percentage, and returns at
# once: call it again with new values. A state is a number (0 Succeeded, 1 Failed, 5 Done,
# 7 In Progress, ...) or a percentage written as a negative number.
total=0
for state in "7 8" "0 7" "0 -50" "0 0"; do
    set -- $state
    # The real work goes here.
    kestro --title Install --mixedgauge "Installing..." 0 0 $total \
        "Download" "$1" \
        "Unpack" "$2" || exit
    total=$((total + 25))
done
echo "all steps shown"
