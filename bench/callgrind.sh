#!/usr/bin/env bash
# Instruction counts (valgrind's callgrind) of the two first-frame benchmarks, the programs
# beside their floors: the whole start-up of each, and the opening of DALI Access alone.
# Deterministic, unlike times: the figures to compare before and after a change.
# Usage: bench/callgrind.sh [BUILD_DIR]   (default build-release, built with its bench targets)
# The platform is QT_QPA_PLATFORM's, offscreen on a 1366 x 768 screen when it is unset (DISPLAY=:N QT_QPA_PLATFORM=xcb
# for an X server).
set -euo pipefail
bin="$(cd "${1:-build-release}/bin" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
screen="$(cd "$(dirname "$0")/.." && pwd)/tests/fixtures/screens/1366x768.json"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen:configfile=$screen}"

# Total instructions of one run: callgrind's "totals:" line.
instructions() {
    local out="$1"
    shift
    valgrind --tool=callgrind --callgrind-out-file="$out" "$@" >/dev/null 2>"$out.log" ||
        { cat "$out.log" >&2; echo "failed: $*" >&2; exit 1; }
    [ -s "$work/report" ] || { echo "no frame painted: $*" >&2; exit 1; }
    rm -f "$work/report"
    awk '/^totals:/ {print $2}' "$out"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

mkdir -p "$work/workspace"
"$bin/bench-startup-program" "$work/workspace" "$work/report" 2>/dev/null # creates the workspace
program=$(instructions "$work/start.program" "$bin/bench-startup-program" "$work/workspace" "$work/report")
floor=$(instructions "$work/start.floor" "$bin/bench-startup-floor" "$work/report")
echo "start to first frame ($QT_QPA_PLATFORM): configurator $program, floor $floor instructions: $(ratio "$program" "$floor") x"

# DALI Access on full documents; its floor gets the table's shape from the program.
docs="$work/documents"
mkdir -p "$docs"
"$bin/bench-dali-program" "$docs" --write
layout=$("$bin/bench-dali-program" "$docs" --layout 2>/dev/null)
# shellcheck disable=SC2086 # the layout is a list of numbers
program=$(instructions "$work/dali.program" --instr-atstart=no "$bin/bench-dali-program" "$docs" "$work/report")
# shellcheck disable=SC2086
floor=$(instructions "$work/dali.floor" --instr-atstart=no "$bin/bench-dali-floor" "$work/report" $layout)
echo "DALI Access, opening to first idle ($QT_QPA_PLATFORM): dialog $program, floor $floor instructions: $(ratio "$program" "$floor") x"
if [ -n "${KEEP_PROFILES:-}" ]; then
    cp "$work"/*.program "$work"/*.floor "$KEEP_PROFILES"/
fi
