#!/bin/sh
# Installs the Debian packages kestro builds and tests with (and any named as arguments), but
# only those that are missing.
set -e
packages="g++ cmake make pkg-config clang-format libncurses-dev libgtest-dev libvterm-dev libbenchmark-dev ncurses-base man-db dpkg-dev file $*"
missing=""
for p in $packages; do
    dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
if [ -n "$missing" ]; then
    echo "installing:$missing"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
fi
