#!/usr/bin/env bash
# Builds csvbook in Release and benchmarks it: bench/run.sh [LINES...]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --workflow --preset bench > /dev/null
build/bench/bench/csvbook_bench build/bench/csvbook "$@"
