#!/usr/bin/env bash
# Checks that every C and C++ source of the tree is laid out as .clang-format says. Prints
# clang-format's "file:line:col: error: code should be clang-formatted" for each place that is
# not; non-zero if any. scripts/check_format.sh [root]   (default: this checkout)
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$format" ]; then
  echo "check_format: clang-format-14 is not installed (scripts/setup.sh installs it)" >&2
  exit 2
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1 && [ "$(git rev-parse --show-toplevel)" = "$PWD" ]; then
  files=$(git ls-files -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp' '*.inc')
else
  files=$(find . -type f \( -name '*.c' -o -name '*.cc' -o -name '*.cpp' -o -name '*.h' -o -name '*.hpp' \
    -o -name '*.inc' \) -not -path './build/*' | LC_ALL=C sort)
fi
[ -n "$files" ] || exit 0
# shellcheck disable=SC2086
# In batches over every core; any batch failing fails the check.
echo "$files" | xargs -r -n 64 -P "$(nproc)" "$format" --style=file --dry-run --Werror
