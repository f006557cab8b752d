#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer) and runs each for SECONDS:
#   fuzz/run.sh [SECONDS] [TARGET...]      (default: 60 seconds, every target)
# Each target grows its corpus under build/fuzz/corpus/TARGET, seeded from
# fuzz/corpus/TARGET and the inputs saved under tests/fuzz/TARGET. An input
# that fails is left in build/fuzz/findings/; save it under tests/fuzz/TARGET
# once the fault is fixed, and the ordinary tests replay it from then on.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(split header convert standard reader names detect chunks vcard)

cmake --workflow --preset fuzz > /dev/null
mkdir -p build/fuzz/findings
for t in "${targets[@]}"; do
  corpus=build/fuzz/corpus/$t
  mkdir -p "$corpus"
  rm -f build/fuzz/findings/"$t"-*  # judge this run only
  cp -n fuzz/corpus/"$t"/* "$corpus"/ 2>/dev/null || true
  cp -n tests/fuzz/"$t"/* "$corpus"/ 2>/dev/null || true
  case $t in
    convert | standard | reader | names | detect | chunks | vcard) max_len=8192 ;;
    *) max_len=1100 ;;
  esac
  echo "fuzzing $t for ${seconds}s"
  build/fuzz/fuzz/fuzz_"$t" "$corpus" -max_total_time="$seconds" -max_len="$max_len" \
    -rss_limit_mb=2048 -artifact_prefix=build/fuzz/findings/"$t"- -print_final_stats=1 2>&1 |
    grep -E "^#[0-9]+.*DONE|stat::number_of_executed_units|stat::average_exec_per_sec|ERROR|SUMMARY|check failed" || true
  if ls build/fuzz/findings/"$t"-* > /dev/null 2>&1; then
    echo "fuzz/run.sh: $t failed; see build/fuzz/findings/" >&2
    exit 1
  fi
done
