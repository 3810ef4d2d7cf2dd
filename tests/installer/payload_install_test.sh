#!/bin/sh
# Installs every package of the built installer into a private home and checks that the modules arrive
# byte for byte and the tunings and the factory bank land where the plug-in reads factory data.
set -eu
installer="$1"
vst3_so="$2"
vst2_so="$3"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/.local/share"
unset VST_PATH

"$installer" --install 0 --install 1 --install 2 --install 3 > "$home/out.txt"
cat "$home/out.txt"

cmp "$vst3_so" "$home/.vst3/Rerazozed ZEZI.vst3/Contents/x86_64-linux/Rerazozed ZEZI.so"
cmp "$vst2_so" "$home/.vst/Rerazozed ZEZI.so"
ls "$XDG_DATA_HOME/Rerazozed/Tunings/"*.tun > /dev/null
# The bank: every patch, row and modulator preset the build carries, byte for byte.
bank="$(dirname "$0")/../../plugin/resources/presets"
(cd "$bank" && find . -type f) | while IFS= read -r file; do
    cmp "$bank/$file" "$XDG_DATA_HOME/Rerazozed/$file"
done
test "$(find "$XDG_DATA_HOME/Rerazozed/ZEZI/Presets" -name '*.qmp' | wc -l)" -ge 64
