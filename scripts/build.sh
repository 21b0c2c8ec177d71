#!/usr/bin/env bash
# Configures and builds one preset: scripts/build.sh [preset] [extra cmake -D options...]
# BUILD_TARGET=name builds that target only (default: everything).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
shift || true
# ccache hashes paths inside the tree relative to it: a fresh clone elsewhere hits the cache too.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
scripts/configure.sh "$preset" "$@"
cmake --build --preset "$preset" -j"$(nproc)" ${BUILD_TARGET:+--target "$BUILD_TARGET"}
