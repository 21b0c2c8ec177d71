#!/usr/bin/env bash
# Every test registered in a build folder has a timeout, so that a hang fails with its name
# instead of stalling the run: scripts/check_timeouts.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
listing=$(mktemp)
trap 'rm -f "$listing"' EXIT
ctest --test-dir "$build" --show-only=json-v1 >"$listing"
cmake -D LISTING="$listing" -P cmake/check_timeouts.cmake
