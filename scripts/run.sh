#!/usr/bin/env bash
# Installs what is missing, builds, and starts the configurator (workspace: build/bin).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh dev
exec ./build/bin/tessaron
