#!/usr/bin/env bash
# Configures and builds into build/<type> (default RelWithDebInfo).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
TYPE="${1:-RelWithDebInfo}"
BUILD="${QM_BUILD_DIR:-$ROOT/build/$TYPE}"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE="$TYPE" >/dev/null
cmake --build "$BUILD" -j"$(nproc)" "${@:2}"
