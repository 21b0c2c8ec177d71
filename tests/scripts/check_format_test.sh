#!/usr/bin/env bash
# The format check on a small tree with the project's .clang-format: a file laid out in the house
# style passes; the same file with one planted misformatted line fails and names that line.
# tests/scripts/check_format_test.sh <source root>
set -uo pipefail
check="$1/scripts/check_format.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/tree/game"
cp "$1/.clang-format" "$tmp/tree/"
cat > "$tmp/tree/game/sample.cpp" <<'CPP'
#include "game/sample.h"

namespace {

int Twice(int value) { return value * 2; }

}  // namespace
CPP
if ! out=$("$check" "$tmp/tree" 2>&1); then
  echo "FAIL: a well-formatted tree was refused: $out"
  exit 1
fi
sed -i 's/^int Twice(int value) { return value \* 2; }$/int   Twice( int value ){return value*2;}/' \
  "$tmp/tree/game/sample.cpp"
out=$("$check" "$tmp/tree" 2>&1)
rc=$?
if [ $rc -eq 0 ] || ! grep -q "sample.cpp:5:" <<<"$out"; then
  echo "FAIL: the planted line 5 was not reported (rc $rc): $out"
  exit 1
fi
echo "format check: passes the house style, reports the planted line"
