#!/bin/sh
# Installs what is missing, builds kestro and shows it at work on this terminal.
# It builds only the program, in the same build directory as the test command, and leaves that
# directory's settings alone: the tests stay configured whichever command runs first.
set -e
cd "$(dirname "$0")/.."
sh tools/deps.sh
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" --target kestro
k=build/kestro
$k --version
echo "The screen size kestro can use:"
$k --print-maxsize
echo "A prompt laid out the way a box would show it (7 lines of room, at least 40 columns):"
$k --print-text-only "kestro puts boxes on a text terminal for shell scripts. This text is wrapped to the shape a box would give it." 7 40
if ! [ -t 0 ] || ! [ -t 1 ]; then
    echo "Not on a terminal: the message box is left out."
    exit 0
fi
echo "A message box: press Enter (or Esc) to close it."
status=0
$k --title "kestro" --msgbox "Hello from kestro. This box came from one line of a shell script; the key that closes it becomes the exit status the script sees." 0 0 || status=$?
echo "The message box closed with exit status $status."
