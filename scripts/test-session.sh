#!/usr/bin/env bash
# Runs inside the private D-Bus session started by test.sh.
set -euo pipefail
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# A keyring with a throw-away password, unlocked for the tests.
eval "$(echo -n "quillmere-test-keyring" | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
export GNOME_KEYRING_CONTROL SSH_AUTH_SOCK
status=0
cd "$BUILD"
ctest --output-on-failure -j2 || status=$?
if [[ -n "${ASAN_BUILD:-}" ]]; then
  echo "test: the suite again, built with ASan and UBSan"
  start=$SECONDS
  cd "$ASAN_BUILD"
  ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:strict_string_checks=1:suppressions=$ROOT/scripts/asan.supp" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    ctest --output-on-failure -j2 || status=$?
  echo "test: sanitizer suite took $((SECONDS - start)) s"
fi
if [[ -x "$ROOT/scripts/fuzz.sh" ]]; then
  "$ROOT/scripts/fuzz.sh" || status=$?
fi
# The end of a long log is what a reader sees first: name what failed there.
for dir in "$BUILD" ${ASAN_BUILD:+"$ASAN_BUILD"}; do
  failed="$dir/Testing/Temporary/LastTestsFailed.log"
  if [[ $status != 0 && -s "$failed" ]]; then
    echo "test: failed in $dir:"
    sed 's/^/test:   /' "$failed"
    while IFS=: read -r _ name; do
      echo "test: the end of what $name printed:"
      awk -v t="Test: $name" '$0 ~ t"$" {on=1} on {print} on && /^<end of output>/ {exit}' \
        "$dir/Testing/Temporary/LastTest.log" | tail -40
    done <"$failed"
  fi
done
exit $status
