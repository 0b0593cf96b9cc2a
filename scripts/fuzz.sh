#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and sanitizers in build/fuzz and runs
# each for a bounded time. Exits non-zero when a target crashes or leaks.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="${QM_FUZZ_BUILD_DIR:-$ROOT/build/fuzz}"
SECONDS_PER_TARGET="${QM_FUZZ_SECONDS:-30}"
CXX="${QM_FUZZ_CXX:-clang++}"
mkdir -p "$OUT"

FLAGS=(-std=c++20 -g -O1 -fPIC -fno-omit-frame-pointer
       -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -I"$ROOT")
read -r -a QT_CFLAGS <<<"$(pkg-config --cflags Qt6Core)"
read -r -a QT_LIBS <<<"$(pkg-config --libs Qt6Core)"

build() {
  local name="$1"; shift
  echo "fuzz: building $name"
  "$CXX" "${FLAGS[@]}" "${QT_CFLAGS[@]}" "$@" -o "$OUT/$name" "${QT_LIBS[@]}" -lz
}

run() {
  local name="$1" seeds="$2"
  mkdir -p "$OUT/corpus/$name"
  echo "fuzz: running $name for ${SECONDS_PER_TARGET}s"
  (cd "$OUT" && ASAN_OPTIONS=detect_leaks=1 "./$name" -max_total_time="$SECONDS_PER_TARGET" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 "corpus/$name" "$seeds")
}

build box_frame_fuzz "$ROOT/fuzz/BoxFrameFuzz.cpp" \
  "$ROOT"/boxstore/{BoxBinary,BoxFrame,BoxKey,BoxValue,TypeAdapter}.cpp \
  "$ROOT"/common/{QmError,TimeText}.cpp \
  "$ROOT"/core/models/{EncryptedData,EncryptedDataAdapter,ModelJson}.cpp
run box_frame_fuzz "$ROOT/fuzz/corpus/box_frame"
