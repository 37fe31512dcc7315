#!/bin/sh
# A pause box counts down; the end of the count is the same as OK.
kestro --title Reboot --pause "Rebooting when the count ends. OK reboots now, Cancel stops it." 10 50 30
case $? in
0) echo "rebooting" ;;
1) echo "reboot cancelled" ;;
*) echo "reboot cancelled (Esc)" ;;
esac
