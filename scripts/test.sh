#!/usr/bin/env bash
# Sets up, builds and runs the whole suite inside a private D-Bus session with
# an unlocked gnome-keyring and a private HOME, so the user's own vault and
# keyring are never touched. Then the suite built with ASan and UBSan, then
# the fuzzers for a bounded time.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$ROOT/scripts/setup.sh"
"$ROOT/scripts/build.sh" RelWithDebInfo
BUILD="${QM_BUILD_DIR:-$ROOT/build/RelWithDebInfo}"
ASAN_BUILD=""
# The suite again under ASan and UBSan, without the screen tests (they would
# double the time of a run); QM_SANITIZERS=0 leaves it out.
if [[ "${QM_SANITIZERS:-1}" == 1 ]]; then
  ASAN_BUILD="$ROOT/build/asan"
  start=$SECONDS
  QM_BUILD_DIR="$ASAN_BUILD" \
    QM_CMAKE_ARGS="-DQM_SANITIZE=ON -DQM_BUILD_BENCH=OFF -DQM_WIDGET_TESTS=OFF" \
    "$ROOT/scripts/build.sh" RelWithDebInfo --target qm_common_tests qm_boxstore_tests qm_platform_tests \
    qm_crypto_tests qm_core_tests qm_state_tests qm_cli_tests qm_server_tests
  echo "test: sanitizer build took $((SECONDS - start)) s"
fi
export QM_TEST_HOME="$(mktemp -d /tmp/quillmere-test-home.XXXXXX)"
trap 'rm -rf "$QM_TEST_HOME"' EXIT

env -i PATH="$PATH" HOME="$QM_TEST_HOME" LANG=C.UTF-8 QUILLMERE_LANG=zh_CN QT_QPA_PLATFORM=offscreen \
    XDG_RUNTIME_DIR="$QM_TEST_HOME/run" BUILD="$BUILD" ASAN_BUILD="$ASAN_BUILD" ROOT="$ROOT" CI="${CI:-}" \
    dbus-run-session -- bash "$ROOT/scripts/test-session.sh"
