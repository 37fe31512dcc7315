#!/bin/sh
# The text viewer shows a file: arrows and Page keys scroll, / searches, Enter (EXIT) closes it.
notes=$(mktemp)
trap 'rm -f "$notes"' EXIT
cat >"$notes" <<'NOTES'
Release notes

* Boxes for every kind of question.
* Results on standard error or standard output.
* One exit status per button.
NOTES

kestro --title "Release notes" --exit-label Close --textbox "$notes" 12 50
case $? in
0) echo "notes read" ;;
*) echo "notes closed with Esc" ;;
esac
