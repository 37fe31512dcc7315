#!/bin/sh
# A calendar returns the chosen date as day/month/year, or in the --date-format given.
day=$(kestro --stdout --title Backup --calendar "Day of the backup:" 0 0 24 12 2026)
case $? in
0) echo "backup on $day" ;;
1) echo "no backup (Cancel)" ;;
*) echo "no backup (Esc)" ;;
esac
