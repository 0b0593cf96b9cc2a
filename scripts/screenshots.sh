#!/usr/bin/env bash
# Writes the screenshots of every screen area into docs/screenshots/ (Chinese)
# and docs/screenshots/en/ (English), offscreen, over test doubles: the
# screenshot tool's areas, then the pages whose shots are drawn by their screen
# tests' fixtures.
#   scripts/screenshots.sh            all areas
#   scripts/screenshots.sh Auth Home  only these tool areas (qm_screenshots --list names them)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${QM_BUILD_DIR:-$ROOT/build/RelWithDebInfo}"
"$ROOT/scripts/build.sh" RelWithDebInfo --target qm_screenshots qm_ui_tests
for lang in zh_CN en; do
  OUT="$ROOT/docs/screenshots"
  if [[ $lang != zh_CN ]]; then OUT="$OUT/$lang"; fi
  export QUILLMERE_LANG=$lang
  QT_QPA_PLATFORM=offscreen "$BUILD/tests/qm_screenshots" "$OUT" "$@"
  if [[ $# -eq 0 ]]; then
    QT_QPA_PLATFORM=offscreen QM_SCREENSHOT_DIR="$OUT" "$BUILD/tests/qm_ui_tests" --gtest_filter='*Screenshot*'
  fi
done
