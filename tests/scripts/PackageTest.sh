#!/usr/bin/env bash
# The package works wherever it is unpacked: makes the .tar.gz of this build with CPack (or takes
# the archive given), unpacks it into a temporary folder whose path holds a blank, checks what
# the folder holds, builds the example configuration with the unpacked tessaron-cli, starts the
# unpacked program offscreen until it has made its workspace beside itself, and registers and
# removes the menu entry for a temporary user.
# Usage: PackageTest.sh BUILD_DIR EXAMPLE_CONFIG_DIR [ARCHIVE]
set -euo pipefail
build="$1"
example="$2"
archive="${3:-}"
work="$(mktemp -d)"
program_pid=""
cleanup() {
    if [ -n "$program_pid" ]; then
        kill "$program_pid" 2>/dev/null || true
        wait "$program_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

if [ -z "$archive" ]; then
    cpack -G TGZ --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
        { cat "$work/cpack.log" >&2; fail "cpack failed"; }
    archive="$(ls "$work"/package/tessaron-*.tar.gz)"
fi
[ -f "$archive" ] || fail "no archive: $archive"

place="$work/un packed"
mkdir -p "$place"
tar -xzf "$archive" -C "$place"
dirs=("$place"/tessaron-*)
[ ${#dirs[@]} -eq 1 ] && [ -d "${dirs[0]}" ] || fail "the archive does not hold one top folder"
dir="${dirs[0]}"

# What the folder holds.
for f in tessaron tessaron-cli install-desktop-entry.sh; do
    [ -x "$dir/$f" ] || fail "$f missing or not executable"
done
for f in README.txt orvane-tessaron.desktop tessaron.svg tessaron.png \
    LANGUAGE/Italiano.lng LANGUAGE/Deutsch.lng LANGUAGE/English.lng LANGUAGE/DefaultFlag.bmp; do
    [ -f "$dir/$f" ] || fail "$f missing"
done
[ -d "$dir/MASTER" ] || fail "MASTER missing"
grep -q "Sim40217_ESP32.sim" "$dir/MASTER/README.txt" || fail "MASTER/README.txt missing or not the one of MASTER"
if [ -e "$build/bin/Ethernet_Update" ]; then
    [ -x "$dir/Ethernet_Update" ] || fail "the updater is built but not packaged"
fi

# The headless build from the unpacked folder.
cp -r "$example" "$work/Plant1"
rm -rf "$work/Plant1/bin"
"$dir/tessaron-cli" build "$work/Plant1" || fail "tessaron-cli build failed"
for f in bank.bin:10496 bank_ESP32_1.bin:2048 bank_ESP32_2.bin:8448; do
    size=$(stat -c %s "$work/Plant1/bin/${f%%:*}" 2>/dev/null || echo 0)
    [ "$size" = "${f##*:}" ] || fail "${f%%:*} is $size bytes, not ${f##*:}"
done

# The program from the unpacked folder: its workspace appears beside it.
QT_QPA_PLATFORM=offscreen "$dir/tessaron" >"$work/program.log" 2>&1 &
program_pid=$!
for _ in $(seq 1 300); do
    [ -d "$dir/PROJECTS" ] && break
    kill -0 "$program_pid" 2>/dev/null || { cat "$work/program.log" >&2; fail "the program ended"; }
    sleep 0.1
done
[ -d "$dir/PROJECTS" ] || fail "the program made no PROJECTS folder beside itself"
sleep 0.5
kill -0 "$program_pid" 2>/dev/null || { cat "$work/program.log" >&2; fail "the program ended"; }
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=""

# The menu entry for a user of its own, pointing at the unpacked folder.
export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config"
mkdir -p "$HOME"
"$dir/install-desktop-entry.sh" >"$work/entry.log" 2>&1 ||
    { cat "$work/entry.log" >&2; fail "install-desktop-entry.sh failed"; }
entry="$XDG_DATA_HOME/applications/orvane-tessaron.desktop"
[ -f "$entry" ] || fail "no menu entry installed"
grep -qxF "Exec=\"$dir/tessaron\"" "$entry" || fail "the entry does not start $dir/tessaron: $(grep Exec "$entry")"
[ -f "$XDG_DATA_HOME/icons/hicolor/64x64/apps/orvane-tessaron.png" ] || fail "no icon installed"
"$dir/install-desktop-entry.sh" --remove >"$work/entry.log" 2>&1 ||
    { cat "$work/entry.log" >&2; fail "install-desktop-entry.sh --remove failed"; }
[ ! -e "$entry" ] || fail "the menu entry was not removed"
echo "package: unpacked folder works"
