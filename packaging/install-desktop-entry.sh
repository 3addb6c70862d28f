#!/usr/bin/env bash
# Adds Tessaron to the applications menu of the current user, pointing at this folder wherever
# it was unpacked (run it again after moving the folder). `--remove` takes the entry away.
# Needs xdg-utils (Debian: sudo apt-get install xdg-utils).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
name=orvane-tessaron

for tool in xdg-desktop-menu xdg-icon-resource; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool is missing: install xdg-utils (sudo apt-get install xdg-utils)" >&2
        exit 1
    fi
done

if [ "${1:-}" = "--remove" ]; then
    xdg-desktop-menu uninstall --mode user "$name.desktop"
    xdg-icon-resource uninstall --mode user --context apps --size 64 "$name"
    rm -f "${XDG_DATA_HOME:-$HOME/.local/share}/icons/hicolor/scalable/apps/$name.svg"
    echo "Menu entry removed."
    exit 0
fi

[ -x "$here/tessaron" ] || { echo "tessaron not found in $here" >&2; exit 1; }

case "$here" in
*$'\n'*) echo "The folder's path holds a line break: move the folder first." >&2; exit 1 ;;
esac
# The entry names the program by its full path, quoted and escaped as desktop entries want it:
# \ " ` $ escaped inside the quotes, then every backslash doubled, and % written as %%.
exec_path="$here/tessaron"
q="${exec_path//\\/\\\\}"
q="${q//\"/\\\"}"
q="${q//\`/\\\`}"
q="${q//\$/\\\$}"
q="${q//\\/\\\\}"
q="${q//%/%%}"
try="${exec_path//\\/\\\\}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
while IFS= read -r line; do
    case "$line" in
    Exec=*) printf 'Exec="%s"\n' "$q" ;;
    TryExec=*) printf 'TryExec=%s\n' "$try" ;;
    *) printf '%s\n' "$line" ;;
    esac
done <"$here/$name.desktop" >"$work/$name.desktop"

xdg-icon-resource install --noupdate --mode user --context apps --size 64 "$here/tessaron.png" "$name"
scalable="${XDG_DATA_HOME:-$HOME/.local/share}/icons/hicolor/scalable/apps"
mkdir -p "$scalable"
cp "$here/tessaron.svg" "$scalable/$name.svg"
xdg-icon-resource forceupdate --mode user
xdg-desktop-menu install --mode user "$work/$name.desktop"
echo "Menu entry added: Tessaron -> $here/tessaron"
