#!/bin/sh
# A range box picks a number between a minimum and a maximum, starting at the default.
volume=$(kestro --stdout --title Sound --rangebox "Volume:" 0 0 0 100 40)
case $? in
0) echo "volume: $volume" ;;
1) echo "volume unchanged (Cancel)" ;;
*) echo "volume unchanged (Esc)" ;;
esac
