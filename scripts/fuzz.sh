#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, ASan and UBSan in build/fuzz and
# runs each over its seed corpus (fuzz/corpus/<name>) for a bounded time.
# Exits non-zero when a target crashes, leaks or times out on an input.
# --build-only / --run-only do one half (the test script builds before it
# enters its private session, where the compiler cache is out of reach).
set -euo pipefail
MODE="${1:-all}"
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="${QM_FUZZ_BUILD_DIR:-$ROOT/build/fuzz}"
SECONDS_PER_TARGET="${QM_FUZZ_SECONDS:-30}"

if [[ "$MODE" != --run-only ]]; then
  QM_BUILD_DIR="$OUT" QM_CMAKE_ARGS="-DCMAKE_CXX_COMPILER=${QM_FUZZ_CXX:-clang++} -DQM_FUZZ=ON -DQM_SANITIZE=ON -DQM_WERROR=OFF" \
    "$ROOT/scripts/build.sh" RelWithDebInfo --target qm_fuzzers
fi
[[ "$MODE" == --build-only ]] && exit 0

status=0
for target in "$OUT"/fuzz/*_fuzz; do
  name="$(basename "$target")"
  seeds="$ROOT/fuzz/corpus/${name%_fuzz}"
  mkdir -p "$OUT/corpus/$name"
  [[ -d "$seeds" ]] || seeds=""
  echo "fuzz: running $name for ${SECONDS_PER_TARGET}s"
  if ! (cd "$OUT" && ASAN_OPTIONS=detect_leaks=1 "$target" -max_total_time="$SECONDS_PER_TARGET" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 "corpus/$name" ${seeds:+"$seeds"} >"$OUT/$name.log" 2>&1); then
    tail -60 "$OUT/$name.log"
    echo "fuzz: $name FAILED"
    status=1
  else
    grep -E "stat::number_of_executed_units|stat::new_units_added" "$OUT/$name.log" | tr '\n' ' '
    echo
  fi
done
exit $status
