#!/bin/sh
# Builds the factory bank from its sources through the built module and compares the result with the
# committed files: a source changed without rebuilding, or a plug-in change that alters what it saves,
# shows here with the files that differ. Then renders a preset's phrase as a demo would.
set -eu
tool="$1"
module="$2"
sources="$3"
bank="$4"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
"$tool" check "$sources" "$bank" --module "$module"

# The phrase a demo plays: one preset rendered into a WAV file; a preset that is not there is an error.
"$tool" render "$bank/ZEZI/Presets/Bass/Tar Pit.qmp" "$home/phrase.wav" --module "$module" --tail 1
test -s "$home/phrase.wav"
if "$tool" render "$bank/ZEZI/Presets/Bass/Missing.qmp" "$home/missing.wav" --module "$module" 2> "$home/err.txt"; then
    echo "a missing preset rendered" >&2
    exit 1
fi
grep -q "cannot read the preset" "$home/err.txt"
