#!/bin/sh
# Builds the factory bank from its sources through the built module and compares the result with the
# committed files: a source changed without rebuilding, or a plug-in change that alters what it saves,
# shows here with the files that differ.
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
