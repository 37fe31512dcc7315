#!/bin/sh
# A gauge shows the percentages a loop writes to its standard input; a block between two XXX
# lines replaces the text. The box ends when the input ends.
for file in one two three four; do
    # The real work goes here.
    echo XXX
    echo "Copying $file..."
    echo XXX
    case $file in one) echo 25 ;; two) echo 50 ;; three) echo 75 ;; four) echo 100 ;; esac
done | kestro --title Copy --gauge "Copying..." 8 50 0
status=$?
if [ $status -eq 0 ]; then
    echo "copy finished"
else
    echo "the gauge failed with status $status"
fi
