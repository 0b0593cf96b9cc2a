#!/usr/bin/env bash
# Writes the screenshots of every screen area into docs/screenshots/,
# offscreen, over test doubles: the screenshot tool's areas, then the pages
# whose shots are drawn by their screen tests' fixtures.
#   scripts/screenshots.sh            all areas
#   scripts/screenshots.sh Auth Home  only these tool areas (qm_screenshots --list names them)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${QM_BUILD_DIR:-$ROOT/build/RelWithDebInfo}"
OUT="$ROOT/docs/screenshots"
"$ROOT/scripts/build.sh" RelWithDebInfo --target qm_screenshots qm_ui_tests
QT_QPA_PLATFORM=offscreen "$BUILD/tests/qm_screenshots" "$OUT" "$@"
if [[ $# -eq 0 ]]; then
  QT_QPA_PLATFORM=offscreen QM_SCREENSHOT_DIR="$OUT" "$BUILD/tests/qm_ui_tests" --gtest_filter='*Screenshot*'
fi
