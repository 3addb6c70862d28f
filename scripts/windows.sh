#!/usr/bin/env bash
# The Windows build (docs/windows.md): cross-built with mingw-w64 into build-windows/, with
# warnings as errors; `test` also runs the core tests and the command-line walk under Wine
# (which needs the Linux dev build beside it, for the images to compare with).
#
#   bash scripts/windows.sh [build|test]
set -euo pipefail
cd "$(dirname "$0")/.."
what="${1:-build}"
bash scripts/install-deps.sh
cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build build-windows -j "$(nproc)"
ls build-windows/tessaron-*-windows-x86_64.zip
if [ "$what" = test ]; then
    export WINEDEBUG=-all
    # No display: Wine's console programs need none, and none is asked for.
    unset DISPLAY
    (cd build-windows && ctest --output-on-failure)
    bash tests/windows/cli-walk.sh build-windows/bin build/bin examples
fi
