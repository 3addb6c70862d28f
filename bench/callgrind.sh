#!/usr/bin/env bash
# Instruction counts (valgrind's callgrind) of the two first-frame benchmarks, the programs
# beside their floors: the whole start-up of each, and the opening of DALI Access alone, each to
# its first frame and on to the first idle moment after it.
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

# Instructions of one run: "FRAME IDLE", those up to the first frame (the probe's dump there,
# callgrind's "totals:" line of OUT.1) and up to the first idle moment after it (that and the
# last dump, OUT).
instructions() {
    local out="$1"
    shift
    valgrind --tool=callgrind --callgrind-out-file="$out" "$@" >/dev/null 2>"$out.log" ||
        { cat "$out.log" >&2; echo "failed: $*" >&2; exit 1; }
    [ -s "$work/report" ] && [ -s "$out.1" ] || { echo "no frame painted: $*" >&2; exit 1; }
    rm -f "$work/report"
    awk '/^totals:/ {print $2}' "$out.1" "$out" | paste -sd ' '
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
# Millions, one decimal.
m() { awk -v a="$1" 'BEGIN {printf "%.1f M", a / 1e6}'; }

# "WHAT: program P, floor F instructions: R x" for the first frame and for the first idle moment.
compare() {
    local what="$1" name="$2" program floor
    read -r -a program <<<"$3"
    read -r -a floor <<<"$4"
    local pi=$((program[0] + program[1])) fi=$((floor[0] + floor[1]))
    echo "$what to first frame (${QT_QPA_PLATFORM%%:*}): $name $(m "${program[0]}"), floor $(m "${floor[0]}"): $(ratio "${program[0]}" "${floor[0]}") x"
    echo "$what to first idle (${QT_QPA_PLATFORM%%:*}): $name $(m "$pi"), floor $(m "$fi"): $(ratio "$pi" "$fi") x"
}

mkdir -p "$work/workspace"
"$bin/bench-startup-program" "$work/workspace" "$work/report" 2>/dev/null # creates the workspace
program=$(instructions "$work/start.program" "$bin/bench-startup-program" "$work/workspace" "$work/report")
floor=$(instructions "$work/start.floor" "$bin/bench-startup-floor" "$work/report")
compare "start" configurator "$program" "$floor"

# DALI Access on full documents; its floor gets the table's shape from the program.
docs="$work/documents"
mkdir -p "$docs"
"$bin/bench-dali-program" "$docs" --write
layout=$("$bin/bench-dali-program" "$docs" --layout 2>/dev/null)
program=$(instructions "$work/dali.program" --instr-atstart=no "$bin/bench-dali-program" "$docs" "$work/report")
# shellcheck disable=SC2086 # the layout is a list of numbers
floor=$(instructions "$work/dali.floor" --instr-atstart=no "$bin/bench-dali-floor" "$work/report" $layout)
compare "DALI Access, opening" dialog "$program" "$floor"
if [ -n "${KEEP_PROFILES:-}" ]; then
    cp "$work"/*.program* "$work"/*.floor* "$KEEP_PROFILES"/
fi
