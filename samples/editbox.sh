#!/bin/sh
# An edit box edits a copy of a file: OK returns the edited text and the script decides what to
# do with it (here: save it back). Tab moves from the text to the buttons.
file=$(mktemp)
edited=$(mktemp)
trap 'rm -f "$file" "$edited"' EXIT
printf 'hostname=demo\nport=8080\n' >"$file"

kestro --title "Edit settings" --editbox "$file" 12 50 2>"$edited"
case $? in
0)
    cp "$edited" "$file"
    echo "saved $(wc -l <"$file") lines"
    ;;
1) echo "not saved (Cancel)" ;;
*)
    cat "$edited" >&2
    echo "not saved (Esc)"
    ;;
esac
