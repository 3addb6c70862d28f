#!/usr/bin/env bash
# `make bench`: every benchmark of the optimised build, offscreen on a 1366 x 768 screen; then the windows' pairs again
# on X (xcb) under Xvfb with a window manager (openbox), as a desktop shows them. Each run ends
# with its summary; every figure is labelled with the platform it ran on. Fails when a probe
# failed on either platform.
# Usage: bench/run.sh [BUILD_DIR] [BENCHMARK_ARGS...]   (default build-release)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-release}"
shift || true
bin="$build/bin"
status=0

echo "== offscreen (a screen of 1366 x 768)"
QT_QPA_PLATFORM="offscreen:configfile=$PWD/tests/fixtures/screens/1366x768.json" \
    "$bin/tessaron-bench" "$@" || status=1

echo "== xcb (Xvfb, openbox)"
if command -v xvfb-run >/dev/null && command -v openbox >/dev/null; then
    # The window manager first, so that windows are mapped and activated as on a desktop.
    xvfb-run -a -s "-screen 0 1920x1080x24" sh -c '
        openbox >/dev/null 2>&1 &
        wm=$!
        sleep 1
        QT_QPA_PLATFORM=xcb "$0" --benchmark_filter="StartToFirstFrame|DaliAccessOpening" "$@"
        s=$?
        kill $wm 2>/dev/null
        exit $s' "$bin/tessaron-bench" "$@" || status=1
else
    echo "not run: xvfb-run and openbox are needed (scripts/install-deps.sh installs them)"
    status=1
fi
exit $status
