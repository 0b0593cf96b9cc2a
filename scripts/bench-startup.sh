#!/usr/bin/env bash
# Start-up benchmark: time from process start to the unlock screen being shown,
# and resident memory once it is shown, for Quillmere and, side by side on the
# same virtual display, for KeePassXC opening to its unlock screen and for a
# bare Qt window showing one label (bench/barewindow).
# Usage: scripts/bench-startup.sh [runs]   (needs a built build/Release or RelWithDebInfo)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
RUNS="${1:-5}"
BIN="$ROOT/build/Release"
[[ -x "$BIN/quillmere" ]] || BIN="$ROOT/build/RelWithDebInfo"
[[ -x "$BIN/quillmere" ]] || { echo "bench-startup: build the program first (scripts/build.sh Release)"; exit 1; }

need=()
for p in keepassxc python3-xlib xvfb dbus gnome-keyring; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || need+=("$p")
done
if ((${#need[@]})); then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

WORK="$(mktemp -d /tmp/quillmere-bench.XXXXXX)"
trap 'kill "${XVFB_PID:-0}" 2>/dev/null || true; rm -rf "$WORK"' EXIT
export HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/run" DISPLAY=:93
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS
Xvfb "$DISPLAY" -screen 0 1400x900x24 >/dev/null 2>&1 &
XVFB_PID=$!
sleep 1

# One private session: keyring unlocked, a Quillmere vault and a KeePassXC database made first.
dbus-run-session -- bash -s "$BIN" "$RUNS" "$ROOT/scripts/bench/wait-window.py" <<'INNER'
set -euo pipefail
BIN="$1"; RUNS="$2"; WAITER="$3"
eval "$(printf %s bench | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)"
printf 'bench-master-password\n' | "$BIN/quillmere-cli" init >/dev/null
printf 'bench-master-password\nbench-master-password\n' | keepassxc-cli db-create -p "$HOME/bench.kdbx" >/dev/null 2>&1 || true

# Milliseconds from start until a window with the title is mapped; then RSS in KiB.
measure() {
  local title="$1"; shift
  local out ms pid rss
  out=$(/usr/bin/python3 "$WAITER" "$title" "$@") || { tail -20 "$HOME/bench-programs.log" >&2; exit 1; }
  read -r ms pid <<<"$out"
  sleep 1
  rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
  kill "$pid" 2>/dev/null; while kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
  echo "  $(basename "$1"): $ms ms, $rss KiB" >&2
  echo "$ms $rss"
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

q_ms=(); q_rss=(); k_ms=(); k_rss=(); b_ms=(); b_rss=()
for ((i = 0; i < RUNS; i++)); do
  out=$(measure '^Quillmere$' "$BIN/quillmere") || exit 1
  read -r ms rss <<<"$out"; q_ms+=("$ms"); q_rss+=("$rss")
  out=$(measure 'KeePassXC' keepassxc "$HOME/bench.kdbx") || exit 1
  read -r ms rss <<<"$out"; k_ms+=("$ms"); k_rss+=("$rss")
  out=$(measure '^Bare$' "$BIN/bench/bench_bare_window") || exit 1
  read -r ms rss <<<"$out"; b_ms+=("$ms"); b_rss+=("$rss")
done
qm=$(printf '%s\n' "${q_ms[@]}" | median); qr=$(printf '%s\n' "${q_rss[@]}" | median)
km=$(printf '%s\n' "${k_ms[@]}" | median); kr=$(printf '%s\n' "${k_rss[@]}" | median)
bm=$(printf '%s\n' "${b_ms[@]}" | median); br=$(printf '%s\n' "${b_rss[@]}" | median)
echo "runs: $RUNS (medians)"
echo "quillmere:   start to unlock screen ${qm} ms, resident ${qr} KiB"
echo "keepassxc:   start to unlock screen ${km} ms, resident ${kr} KiB"
echo "bare window: start to window ${bm} ms, resident ${br} KiB"
awk -v a="$qm" -v b="$km" -v c="$qr" -v d="$kr" 'BEGIN {printf "against keepassxc: time %.2f, memory %.2f\n", a/b, c/d}'
# The goal: within 1.5 times the bare window's time and 1.3 times its memory.
awk -v a="$qm" -v b="$bm" -v c="$qr" -v d="$br" 'BEGIN {printf "against the bare window: time %.2f, memory %.2f\n", a/b, c/d}'
INNER
