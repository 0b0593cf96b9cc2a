#!/usr/bin/env bash
# What one command line call costs at 10 and at 10,000 items, for quillmere-cli
# and, on the same items in the same run, keepassxc-cli. Prints CPU seconds
# (user + system) and peak resident memory per call, median of RUNS calls.
# The items are made once as a KeePass XML file, imported into a KeePassXC
# database, exported from it as CSV and imported from that into Quillmere.
# Usage: bench/cli-scale.sh [runs]   (needs a built build/Release or RelWithDebInfo)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
RUNS="${1:-3}"
BIN="$ROOT/build/Release"
[[ -x "$BIN/quillmere-cli" ]] || BIN="$ROOT/build/RelWithDebInfo"
[[ -x "$BIN/quillmere-cli" ]] || { echo "cli-scale: build the program first (scripts/build.sh Release)"; exit 1; }
QM="$BIN/quillmere-cli"
command -v keepassxc-cli >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq keepassxc >/dev/null

WORK="$(mktemp -d /tmp/quillmere-cli-scale.XXXXXX)"
trap 'rm -rf "$WORK"' EXIT
MASTER="bench-master-password"

# KeePass XML with N entries in 20 groups; one in ten has a TOTP secret.
make_xml() {
  python3 - "$1" "$2" <<'PY'
import base64, sys, uuid
from xml.sax.saxutils import escape
n, path = int(sys.argv[1]), sys.argv[2]
def u(): return base64.b64encode(uuid.uuid4().bytes).decode()
def s(k, v, protect=False):
    p = ' ProtectInMemory="True"' if protect else ''
    return f"<String><Key>{k}</Key><Value{p}>{escape(v)}</Value></String>"
out = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>',
       '<KeePassFile><Meta><Generator>bench</Generator></Meta><Root>',
       f'<Group><UUID>{u()}</UUID><Name>Root</Name>']
groups = [[] for _ in range(20)]
for i in range(n):
    e = [s("Title", f"Site {i}"), s("UserName", f"user{i}@example.com"),
         s("Password", f"pw-{i}-{uuid.uuid4().hex}", True),
         s("URL", f"https://site{i}.example.com/login"), s("Notes", f"note {i}")]
    if i % 10 == 0:
        e.append(s("otp", "otpauth://totp/Site:user?secret=JBSWY3DPEHPK3PXP&period=30&digits=6&issuer=Site", True))
    groups[i % 20].append(f"<Entry><UUID>{u()}</UUID>{''.join(e)}</Entry>")
for g, entries in enumerate(groups):
    out.append(f"<Group><UUID>{u()}</UUID><Name>G{g}</Name>{''.join(entries)}</Group>")
out.append("</Group></Root></KeePassFile>")
open(path, "w").write("".join(out))
PY
}

# "cpu-seconds peak-KiB" of one call, stdin from the given text.
measure() {
  local input="$1"; shift
  /usr/bin/time -f "%U %S %M" -o "$WORK/time" bash -c 'printf "%s" "$0" | "$@" >/dev/null 2>&1' "$input" "$@" || true
  tail -1 "$WORK/time" | awk '{printf "%.3f %d\n", $1 + $2, $3}'
}

# Median over RUNS calls of a column of "cpu kib" lines.
median() {
  sort -n -k"$1" | awk -v k="$1" '{v[NR] = $k} END {print v[int((NR + 1) / 2)]}'
}

row() {
  local label="$1"; shift
  local results="$WORK/results"
  : >"$results"
  for ((r = 0; r < RUNS; r++)); do measure "$@" >>"$results"; done
  printf "%-26s %8s s %8s KiB\n" "$label" "$(median 1 <"$results")" "$(median 2 <"$results")"
}

for n in 10 10000; do
  dir="$WORK/$n"
  mkdir -p "$dir/home" "$dir/run" && chmod 700 "$dir/run"
  export HOME="$dir/home" XDG_RUNTIME_DIR="$dir/run" QUILLMERE_DATA_DIR="$dir/vault"
  make_xml "$n" "$dir/items.xml"
  printf '%s\n%s\n' "$MASTER" "$MASTER" | keepassxc-cli import -q -p "$dir/items.xml" "$dir/items.kdbx" >/dev/null 2>&1
  printf '%s\n' "$MASTER" | keepassxc-cli export -q -f csv "$dir/items.kdbx" >"$dir/items.csv"
  printf '%s\n%s\n' "$MASTER" "$MASTER" | "$QM" init >/dev/null
  printf '%s\n' "$MASTER" | "$QM" import-from "$dir/items.csv" --format keepassxc-csv >/dev/null
  printf '%s\nJBSWY3DPEHPK3PXP\n' "$MASTER" | "$QM" totp add --issuer Bench --account bench >/dev/null

  echo "== $n items (Quillmere vault $(du -sh "$dir/vault" | cut -f1), KeePassXC $(du -sh "$dir/items.kdbx" | cut -f1))"
  echo "-- quillmere-cli"
  row "show one item" "$MASTER"$'\n' "$QM" show "Site 5"
  row "show --field password" "$MASTER"$'\n' "$QM" show "Site 5" --field password
  row "list --json" "$MASTER"$'\n' "$QM" list --json
  row "add" "$MASTER"$'\n'"secret"$'\n' "$QM" add --title "Bench new"
  row "edit" "$MASTER"$'\n' "$QM" edit "Site 6" --username "changed@example.com"
  row "totp code" "$MASTER"$'\n' "$QM" totp code "Bench"
  row "rm" "$MASTER"$'\n' "$QM" rm "Bench new"
  echo "-- keepassxc-cli"
  row "show one item" "$MASTER"$'\n' keepassxc-cli show -q "$dir/items.kdbx" "G5/Site 5"
  row "show -a password" "$MASTER"$'\n' keepassxc-cli show -q -a password "$dir/items.kdbx" "G5/Site 5"
  row "ls -R" "$MASTER"$'\n' keepassxc-cli ls -q -R "$dir/items.kdbx"
  row "add" "$MASTER"$'\n' keepassxc-cli add -q "$dir/items.kdbx" "Bench new"
  row "edit" "$MASTER"$'\n' keepassxc-cli edit -q -u "changed@example.com" "$dir/items.kdbx" "G6/Site 6"
  row "totp" "$MASTER"$'\n' keepassxc-cli show -q -t "$dir/items.kdbx" "G0/Site 0"
  row "rm" "$MASTER"$'\n' keepassxc-cli rm -q "$dir/items.kdbx" "Bench new"
done
