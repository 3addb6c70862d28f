#!/usr/bin/env bash
# The programs the first-frame benchmarks start (bench/probes) still reach their first painted
# frame and report it, so that the benchmarks measure what they say.
# Usage: BenchProbesTest.sh BIN_DIR
set -euo pipefail
bin="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export QT_QPA_PLATFORM=offscreen

# A report: first-frame time, region time, peak memory, CPU time, region CPU time, and the
# region's wall and CPU time up to the first idle moment; all positive but the regions' of a
# start, and the region up to the first idle no shorter than the one up to the first frame.
check_report() {
    read -r at region peak cpu region_cpu idle idle_cpu <"$work/report" || fail "$1: no report"
    [ "$at" -gt 0 ] && [ "$peak" -gt 1000 ] && [ "${cpu:-0}" -gt 0 ] && [ -n "${idle_cpu:-}" ] ||
        fail "$1: report '$at $region $peak $cpu $region_cpu $idle $idle_cpu'"
    [ "$2" = start ] || { [ "$region" -gt 0 ] && [ "${region_cpu:-0}" -gt 0 ] &&
        [ "$idle" -ge "$region" ] && [ "$idle_cpu" -ge "$region_cpu" ]; } ||
        fail "$1: no measured region"
    rm -f "$work/report"
}

mkdir -p "$work/workspace" "$work/documents"
"$bin/bench-startup-program" "$work/workspace" "$work/report" 2>/dev/null
check_report bench-startup-program start
[ -d "$work/workspace/PROJECTS" ] || fail "the configurator did not start up in its workspace"
"$bin/bench-startup-floor" "$work/report" 2>/dev/null
check_report bench-startup-floor start

"$bin/bench-dali-program" "$work/documents" --write
layout=$("$bin/bench-dali-program" "$work/documents" --layout 2>/dev/null)
read -r -a shape <<<"$layout"
# paint threads, modality, dialog size, table place and size, header height, 64 rows, row
# height, the shown columns
[ ${#shape[@]} -ge 12 ] && [ "${shape[9]}" = 64 ] || fail "unexpected table shape: $layout"
"$bin/bench-dali-program" "$work/documents" "$work/report" 2>/dev/null
check_report bench-dali-program region
"$bin/bench-dali-floor" "$work/report" "${shape[@]}" 2>/dev/null
check_report bench-dali-floor region
echo "bench probes: all four reached their first frame"
