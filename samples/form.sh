#!/bin/sh
# A form: each field is a label with its row and column, then the field's text, row, column,
# shown length and longest input. OK returns the fields, one per line.
values=$(kestro --stdout --title "New user" --form "Account details:" 0 0 0 \
    "Login:" 1 1 "" 1 10 20 0 \
    "Shell:" 2 1 "/bin/sh" 2 10 20 0)
case $? in
0)
    login=$(printf '%s\n' "$values" | sed -n 1p)
    shell=$(printf '%s\n' "$values" | sed -n 2p)
    echo "user: $login, shell: $shell"
    ;;
1) echo "no user (Cancel)" ;;
*) echo "no user (Esc)" ;;
esac
