#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/*Fuzz.cpp) with ASan and UBSan in
# build/fuzz and runs each for a bounded time over its seed corpus
# (fuzz/corpus/<name>). Exits non-zero when a target crashes or leaks.
#   QM_FUZZ_SECONDS   time per target (default 20)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="${QM_FUZZ_BUILD_DIR:-$ROOT/build/fuzz}"
SECONDS_PER_TARGET="${QM_FUZZ_SECONDS:-20}"
QM_BUILD_DIR="$OUT" QM_CMAKE_ARGS="-DQM_FUZZ=ON" \
  "$ROOT/scripts/build.sh" RelWithDebInfo --target qm_fuzzers
status=0
for seeds in "$ROOT"/fuzz/corpus/*/; do
  name="$(basename "$seeds")_fuzz"
  mkdir -p "$OUT/corpus/$name"
  echo "fuzz: running $name for ${SECONDS_PER_TARGET}s"
  (cd "$OUT" && ASAN_OPTIONS=detect_leaks=1 "./fuzz/$name" -max_total_time="$SECONDS_PER_TARGET" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 "corpus/$name" "$seeds") || status=1
done
exit $status
