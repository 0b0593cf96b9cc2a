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

declare -A CPU MEM

# One line of the table; "{n}" in an argument becomes the run's number, so a
# change is a change every time (an edit that sets the value it finds writes
# nothing) and each rm removes the item one add made.
row() {
  local key="$1" label="$2" input="$3"; shift 3
  local results="$WORK/results" r a args
  : >"$results"
  for ((r = 0; r < RUNS; r++)); do
    args=()
    for a in "$@"; do args+=("${a//\{n\}/$r}"); done
    measure "$input" "${args[@]}" >>"$results"
  done
  CPU[$key]=$(median 1 <"$results")
  MEM[$key]=$(median 2 <"$results")
  printf "%-26s %8s s %8s KiB\n" "$label" "${CPU[$key]}" "${MEM[$key]}"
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
  row "qm show $n" "show one item" "$MASTER"$'\n' "$QM" show "Site 5"
  row "qm field $n" "show --field password" "$MASTER"$'\n' "$QM" show "Site 5" --field password
  row "qm list $n" "list --json" "$MASTER"$'\n' "$QM" list --json
  row "qm add $n" "add" "$MASTER"$'\n'"secret"$'\n' "$QM" add --title "Bench new {n}"
  row "qm edit $n" "edit" "$MASTER"$'\n' "$QM" edit "Site 6" --username "changed{n}@example.com"
  row "qm totp $n" "totp code" "$MASTER"$'\n' "$QM" totp code "Bench"
  row "qm rm $n" "rm" "$MASTER"$'\n' "$QM" rm "Bench new {n}"
  echo "-- keepassxc-cli"
  row "kp show $n" "show one item" "$MASTER"$'\n' keepassxc-cli show -q "$dir/items.kdbx" "G5/Site 5"
  row "kp field $n" "show -a password" "$MASTER"$'\n' keepassxc-cli show -q -a password "$dir/items.kdbx" "G5/Site 5"
  row "kp list $n" "ls -R" "$MASTER"$'\n' keepassxc-cli ls -q -R "$dir/items.kdbx"
  row "kp add $n" "add" "$MASTER"$'\n' keepassxc-cli add -q "$dir/items.kdbx" "Bench new {n}"
  row "kp edit $n" "edit" "$MASTER"$'\n' keepassxc-cli edit -q -u "changed{n}@example.com" "$dir/items.kdbx" "G6/Site 6"
  row "kp totp $n" "totp" "$MASTER"$'\n' keepassxc-cli show -q -t "$dir/items.kdbx" "G0/Site 0"
  row "kp rm $n" "rm" "$MASTER"$'\n' keepassxc-cli rm -q "$dir/items.kdbx" "Bench new {n}"
done

# The goal: a single-item command at 10,000 items costs at most 1.5 times the
# same at 10; list --json's cost beyond a 10-item call (start-up and key
# derivation) stays under 0.1 s.
echo "== 10,000 against 10 items (quillmere-cli)"
for op in show field add edit totp rm list; do
  awk -v op="$op" -v c1="${CPU[qm $op 10]}" -v c2="${CPU[qm $op 10000]}" -v m1="${MEM[qm $op 10]}" \
      -v m2="${MEM[qm $op 10000]}" 'BEGIN {
    printf "%-8s CPU %5.2fx (+%.3f s)   peak memory %5.2fx\n", op, (c1 > 0 ? c2 / c1 : 0), c2 - c1, m2 / m1 }'
done
