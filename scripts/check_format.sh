#!/usr/bin/env bash
# Fails when a C++ file of ours is not formatted as .clang-format says. Run
# `clang-format -i` on the files it names.
set -euo pipefail
cd "$(dirname "$0")/.."
find db frame web services host tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0 |
  xargs -0 clang-format --dry-run -Werror
