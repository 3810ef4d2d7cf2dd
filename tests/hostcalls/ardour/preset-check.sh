#!/usr/bin/env bash
# Loads an Ardour preset of a plug-in in Debian's Ardour 7.3 as a user does, from the plug-in's context menu in
# the mixer, with the plug-in's editor never opened (noeditor) or open (editor); or headless through Ardour's
# session tool on its UI thread (headless). Fails when Ardour's UI thread hangs in the load, when Ardour does not
# read the preset's values, or when it marks its own preset modified after loading it (the "*" before the
# preset's name, saved as parameter-changed-since-last-preset). Keeps the session, logs and pictures in OUTDIR.
# Needs the packages ardour, xdotool, gdb, imagemagick, xvfb, openbox and x11-utils.
#   preset-check.sh [--lv2 URI] [--preset-set NAME=V,...] [--session-set NAME=V,...] [--pick N]
#                   [--strip-offset PX] BUNDLE headless|noeditor|editor OUTDIR
# BUNDLE is a VST3 bundle or a VST 2 .so (ignored with --lv2). The pointer positions are those of Ardour 7.3's
# windows on the 1920 x 1200 display this starts: --pick is the entry of the Presets submenu below "Reset
# Plugin" that is "Mine" (a VST 2 lists its program first: 1), --strip-offset moves the strip's plug-in entry
# down (an audio track's sits 19 pixels lower).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
pick=0
offset=0
while [ $# -gt 0 ]; do
    case "$1" in
    --lv2) export LV2_URI="$2"; shift 2 ;;
    --preset-set) export PRESET_SET="$2"; shift 2 ;;
    --session-set) export SESSION_SET="$2"; shift 2 ;;
    --pick) pick="$2"; shift 2 ;;
    --strip-offset) offset="$2"; shift 2 ;;
    *) break ;;
    esac
done
if [ $# -ne 3 ]; then
    sed -n 8,9p "$0" >&2
    exit 2
fi
bundle_in="$(readlink -f -- "$1")"
mode="$2"
out="$(mkdir -p "$3" && cd "$3" && pwd)"

# Ardour's configuration, caches, presets and plug-in folder stay in OUTDIR: the Dummy backend is offered and
# the first-run wizard is skipped.
export HOME="$out/home" XDG_CONFIG_HOME="$out/config" XDG_CACHE_HOME="$out/cache"
export VST3_PATH="$out/plugins" LXVST_PATH="$out/plugins"
rm -rf "$out/session" "$out/plugins"
mkdir -p "$HOME" "$XDG_CONFIG_HOME/ardour7" "$XDG_CACHE_HOME" "$out/plugins"
touch "$XDG_CONFIG_HOME/ardour7/.a7"
cat > "$XDG_CONFIG_HOME/ardour7/config" << 'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour><Config><Option name="hide-dummy-backend" value="0"/></Config></Ardour>
XML
bundle="$out/plugins/$(basename "$bundle_in")"
if [ -z "${LV2_URI:-}" ]; then
    cp -a "$bundle_in" "$bundle"
    scanner=/usr/lib/ardour7/ardour-vst3-scanner
    case "$bundle" in *.so) scanner=/usr/lib/ardour7/ardour-vst-scanner ;; esac
    LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -f "$bundle" > "$out/scan.log" 2>&1
fi

session() {
    timeout 120 ardour7-lua "$here/preset-session.lua" "$out/session" "$bundle" 2>&1 |
        grep -v -e 'call-slot' -e 'call slot' -e 'Butler drops' -e 'Reasonable Synth' | tee -a "$out/session.log"
    return "${PIPESTATUS[0]}"
}

if [ "$mode" = headless ]; then
    rc=0
    LOAD=1 session || rc=$?
    if [ "$rc" = 124 ]; then
        echo "HUNG: the preset load never returned"
        exit 1
    fi
    [ "$rc" = 0 ] || exit 1
    exit 0
fi
session > /dev/null

# A display of its own, reserved as scripts/with-display does, with a window manager.
for ((n = 200; n < 400; n++)); do
    if [ ! -e "/tmp/.X$n-lock" ] && mkdir "/tmp/.zezi-display-$n" 2> /dev/null; then
        break
    fi
done
export DISPLAY=":$n"
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2> /dev/null || true; done
    rmdir "/tmp/.zezi-display-$n" 2> /dev/null || true
}
trap cleanup EXIT
Xvfb "$DISPLAY" -screen 0 1920x1200x24 -nolisten tcp > "$out/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.1; done
openbox > /dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id" && break; sleep 0.1; done

shot() { import -window root "$out/$1.png"; }
window() { xdotool search --name "$1" 2> /dev/null | head -1; }
wait_window() { for _ in $(seq 60); do [ -n "$(window "$1")" ] && return 0; sleep 1; done; return 1; }

ardour "$out/session/presets.ardour" > "$out/ardour.log" 2>&1 &
pids+=($!)
ardour_pid=$!
# The warning that the session's engine was another, then the engine dialog: the Dummy backend, Start.
for _ in $(seq 60); do
    [ -n "$(window "Audio/MIDI Setup")" ] && break
    xdotool key Return 2> /dev/null || true
    sleep 1
done
sleep 2
xdotool mousemove 967 478 click 1; sleep 1
xdotool mousemove 950 522 click 1; sleep 2
xdotool mousemove 1182 780 click 1
wait_window "presets - Ardour" || { echo "Ardour's window never came"; exit 1; }
sleep 5
xdotool mousemove 1611 323 click 1; sleep 3 # Mix

strip_y=$((438 + offset))
open_editor() {
    xdotool mousemove 625 "$strip_y" click --repeat 2 --delay 80 1
    sleep 5
    xdotool windowmove "$(window "^Synth: ")" 760 0
    sleep 2
    xdotool mousemove 10 10
    sleep 1
}
[ "$mode" = editor ] && open_editor
shot 1-before
xdotool mousemove 625 "$strip_y" click 3; sleep 1.5
xdotool mousemove 680 $((strip_y + 9)); sleep 1.5 # Presets
shot 2-menu
xdotool mousemove 800 $((strip_y + 9)) sleep 0.3 mousemove 880 $((strip_y + 9)) sleep 0.3
xdotool mousemove 914 $((strip_y + 60 + 18 * pick)) sleep 0.5 click 1
sleep 8
shot 3-after

# A UI thread still inside the load is hung: the preset load returns at once.
stack="$(timeout 60 gdb -p "$ardour_pid" -batch -ex "thread 1" -ex "bt 12" 2> /dev/null | grep "^#" || true)"
if echo "$stack" | grep -q "load_preset"; then
    echo "HUNG: Ardour's UI thread is still inside the preset load:"
    echo "$stack" | grep -o "in [A-Za-z0-9_:]*(" | head -6 | sed 's/^in /    /; s/($//'
    exit 1
fi
xdotool windowactivate --sync "$(window "presets - Ardour")" 2> /dev/null || true
sleep 1
xdotool key ctrl+s
sleep 3
flags="$(grep -o 'last-preset-label="[^"]*" parameter-changed-since-last-preset="[^"]*"' \
    "$out/session/presets.ardour" | head -1)"
if [ "$mode" = noeditor ]; then
    open_editor
else
    xdotool windowactivate --sync "$(window "^Synth: ")" 2> /dev/null || true
    xdotool mousemove 10 10
    sleep 2
fi
shot 4-editor
convert "$out/4-editor.png" -crop 1160x60+760+0 +repage "$out/5-toolbar.png"
echo "responsive; the saved session says: $flags"
case "$flags" in
*'last-preset-label="Mine" parameter-changed-since-last-preset="0"'*) exit 0 ;;
*) echo "Ardour does not hold its preset \"Mine\" unmodified after loading it"; exit 1 ;;
esac
