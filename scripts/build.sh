#!/usr/bin/env bash
# Configures and builds into build/<type> (default RelWithDebInfo) with clang 19,
# the compiler of every build here (plain, sanitizers, fuzzers).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
TYPE="${1:-RelWithDebInfo}"
BUILD="${QM_BUILD_DIR:-$ROOT/build/$TYPE}"
LAUNCHER=()
if command -v ccache >/dev/null; then
  # Paths relative to the tree, so clones and work trees share cached objects.
  export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
  LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE="$TYPE" \
  -DCMAKE_CXX_COMPILER=clang++-19 "${LAUNCHER[@]}" ${QM_CMAKE_ARGS:-} >/dev/null
cmake --build "$BUILD" -j"$(nproc)" "${@:2}"
