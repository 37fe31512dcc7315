#!/bin/sh
# A build list: items move between the choices on the left and the chosen list on the right
# (the items given as "on" start on the right). OK returns the chosen tags.
services=$(kestro --stdout --title Services --buildlist "Services to start at boot:" 0 0 0 \
    ssh "SSH server" on \
    cron "Job scheduler" off \
    web "Web server" off)
case $? in
0) echo "services: $services" ;;
1) echo "services unchanged (Cancel)" ;;
*) echo "services unchanged (Esc)" ;;
esac
