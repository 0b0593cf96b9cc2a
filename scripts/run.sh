#!/usr/bin/env bash
# Sets up, builds (Release) and starts Quillmere. Without a display it starts
# under Xvfb with a private keyring and says so.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$ROOT/scripts/setup.sh"
QM_BUILD_DIR="$ROOT/build/Release" "$ROOT/scripts/build.sh" Release --target quillmere quillmere-cli
APP="$ROOT/build/Release/quillmere"

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec "$APP" "$@"
fi

echo "run: no display found; starting Quillmere under Xvfb on :99 with a private keyring"
Xvfb :99 -screen 0 1400x900x24 >/dev/null 2>&1 &
XVFB_PID=$!
trap 'kill $XVFB_PID 2>/dev/null || true' EXIT
export DISPLAY=:99
sleep 1
dbus-run-session -- bash -c '
  eval "$(echo -n quillmere | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
  exec "$0" "$@"' "$APP" "$@"
