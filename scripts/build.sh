#!/usr/bin/env bash
# Configures and builds one preset: scripts/build.sh [preset] [extra cmake -D options...]
# BUILD_TARGET=name builds that target only (default: everything).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
shift || true
cmake --preset "$preset" -Wno-dev "$@" >/dev/null
cmake --build --preset "$preset" -j"$(nproc)" ${BUILD_TARGET:+--target "$BUILD_TARGET"}
