#!/usr/bin/env bash
# Builds the benchmark and measures two builds of csvbook against the aims,
# paired run by run in one call: bench/compare.sh BEFORE AFTER [LINES]
# (LINES contacts in each list; 1000000 by default).
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: bench/compare.sh BEFORE AFTER [LINES]" >&2
  exit 2
fi
before=$(realpath "$1")
after=$(realpath "$2")
cd "$(dirname "$0")/.."
cmake --workflow --preset bench > /dev/null
build/bench/bench/csvbook_bench --aims "${3:-1000000}" "$before" "$after"
