#!/usr/bin/env bash
# Sets up, builds and runs the whole suite inside a private D-Bus session with
# an unlocked gnome-keyring and a private HOME, so the user's own vault and
# keyring are never touched.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$ROOT/scripts/setup.sh"
"$ROOT/scripts/build.sh" RelWithDebInfo
BUILD="${QM_BUILD_DIR:-$ROOT/build/RelWithDebInfo}"

export QM_TEST_HOME="$(mktemp -d /tmp/quillmere-test-home.XXXXXX)"
trap 'rm -rf "$QM_TEST_HOME"' EXIT

exec env -i PATH="$PATH" HOME="$QM_TEST_HOME" LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen \
    XDG_RUNTIME_DIR="$QM_TEST_HOME/run" BUILD="$BUILD" ROOT="$ROOT" CI="${CI:-}" \
    dbus-run-session -- bash "$ROOT/scripts/test-session.sh"
