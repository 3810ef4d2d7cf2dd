#!/bin/sh
# Cuts the built installer at every 4 kB boundary: each cut must fail with an error status and a
# message (the system's, when the program itself is cut), never with a signal, and write nothing.
# Four workers share the cuts, each shortening its own copy from the end to the start.
set -eu
installer="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share"
size=$(wc -c < "$installer")
workers=4

cut_every_fourth() {
    worker="$1"
    cut="$work/cut-$worker"
    cp "$installer" "$cut"
    length=$(( ((size - 1) / 4096 - worker) * 4096 ))
    while [ "$length" -gt 0 ]; do
        truncate -s "$length" "$cut"
        status=0
        "$cut" --install 0 > /dev/null 2> "$cut.errors" || status=$?
        if [ "$status" -eq 0 ] || [ "$status" -gt 128 ] || [ ! -s "$cut.errors" ]; then
            echo "cut at $length: status $status, message: $(cat "$cut.errors")" >> "$work/failures"
        fi
        length=$((length - workers * 4096))
    done
}

worker=0
while [ "$worker" -lt "$workers" ]; do
    cut_every_fourth "$worker" &
    worker=$((worker + 1))
done
wait
if [ -e "$HOME" ]; then
    echo "a cut installer wrote into the home folder" >> "$work/failures"
fi
if [ -e "$work/failures" ]; then
    cat "$work/failures"
    exit 1
fi
