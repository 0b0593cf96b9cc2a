#!/usr/bin/env bash
# Runs inside the private D-Bus session started by test.sh.
set -euo pipefail
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# A keyring with a throw-away password, unlocked for the tests.
eval "$(echo -n "quillmere-test-keyring" | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
export GNOME_KEYRING_CONTROL SSH_AUTH_SOCK
cd "$BUILD"
status=0
ctest --output-on-failure -j2 || status=$?
if [[ -x "$ROOT/scripts/fuzz.sh" ]]; then
  "$ROOT/scripts/fuzz.sh" || status=$?
fi
exit $status
