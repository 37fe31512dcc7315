#!/bin/sh
# Program and progress boxes show the output of a command as it comes. A program box waits for
# OK at the end; a progress box closes by itself. --prgbox runs the command itself.
printf 'unpacking base\nunpacking docs\n' | kestro --title Unpack --programbox "Unpacking:" 12 60
case $? in
0) echo "unpacking seen" ;;
*) echo "unpacking closed with Esc" ;;
esac

kestro --title Disk --prgbox "Free space:" "df -P /" 12 70
case $? in
0) echo "free space seen" ;;
*) echo "free space closed with Esc" ;;
esac
