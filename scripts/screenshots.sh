#!/usr/bin/env bash
# Builds the screenshot tool and writes every screen area's shots (or only the
# areas named) into docs/screenshots/, offscreen, over test doubles.
#   scripts/screenshots.sh            all areas
#   scripts/screenshots.sh Auth Home  only these (qm_screenshots --list names them)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${QM_BUILD_DIR:-$ROOT/build/RelWithDebInfo}"
"$ROOT/scripts/build.sh" RelWithDebInfo --target qm_screenshots
QT_QPA_PLATFORM=offscreen "$BUILD/tests/qm_screenshots" "$ROOT/docs/screenshots" "$@"
