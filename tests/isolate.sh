#!/bin/sh
# Runs one test program with a fresh home, fresh XDG folders and a private
# temporary folder (local sockets live there), then removes them.
root=$(mktemp -d "${TMPDIR:-/tmp}/kalmitest.XXXXXX") || exit 1
mkdir -p "$root/home" "$root/config" "$root/data" "$root/cache" "$root/tmp" "$root/runtime"
chmod 700 "$root/runtime"
HOME="$root/home"
XDG_CONFIG_HOME="$root/config"
XDG_DATA_HOME="$root/data"
XDG_CACHE_HOME="$root/cache"
XDG_RUNTIME_DIR="$root/runtime"
TMPDIR="$root/tmp"
LANG=C.UTF-8
LC_ALL=C.UTF-8
export HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR TMPDIR LANG LC_ALL
unset XDG_DATA_DIRS XDG_CONFIG_DIRS

# Sanitizer reports of the test program and of every program it starts go to
# files read once it has ended: a child's report fails the test even where the
# test never looks at the child's exit status or error output. A later
# log_path wins, so a nested run keeps its own.
reports="$root/sanitizer"
mkdir -p "$reports"
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}log_path=$reports/report"
UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}log_path=$reports/report"
TSAN_OPTIONS="${TSAN_OPTIONS:+$TSAN_OPTIONS:}log_path=$reports/report"
export ASAN_OPTIONS UBSAN_OPTIONS TSAN_OPTIONS

# An X server of its own, so that windows, pointer grabs and the clipboard of
# programs running beside it cannot reach it; without Xvfb the display given
# is used. -noreset: tests that restart the application must find it still.
server=
if [ -n "$DISPLAY" ] && command -v Xvfb >/dev/null 2>&1; then
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$root/display" >"$root/xvfb.log" 2>&1 &
  server=$!
  tries=0
  while [ ! -s "$root/display" ] && [ $tries -lt 100 ] && kill -0 $server 2>/dev/null; do
    sleep 0.1
    tries=$((tries + 1))
  done
  if [ -s "$root/display" ]; then
    DISPLAY=":$(head -n 1 "$root/display")"
    export DISPLAY
  else
    kill $server 2>/dev/null
    server=
  fi
fi

# The program's peak resident memory (its driver's included) is told, and a
# peak past KALMI_TEST_PEAK_MB fails the test: the suite must fit an ordinary
# machine. GNU time writes its figure last, after any note of how the
# program ended.
peak="$root/peak"
if [ -x /usr/bin/time ]; then
  /usr/bin/time -f '%M' -o "$peak" "$@"
  rc=$?
else
  "$@"
  rc=$?
fi
kilobytes=$(tail -n 1 "$peak" 2>/dev/null)
if [ -n "$kilobytes" ] && [ "$kilobytes" -eq "$kilobytes" ] 2>/dev/null; then
  echo "isolate.sh: peak resident memory $((kilobytes / 1024)) MB" >&2
  if [ -n "$KALMI_TEST_PEAK_MB" ] && [ $((kilobytes / 1024)) -gt "$KALMI_TEST_PEAK_MB" ]; then
    echo "isolate.sh: the peak passed the bound of $KALMI_TEST_PEAK_MB MB" >&2
    [ $rc -eq 0 ] && rc=1
  fi
fi

# Every report is shown; only errors fail (a runtime's notes and warnings
# about itself do not).
reported=
for report in "$reports"/report*; do
  [ -f "$report" ] || continue
  echo "isolate.sh: sanitizer log $(basename "$report"):" >&2
  cat "$report" >&2
  if grep -Eq 'ERROR: [A-Za-z]+Sanitizer|WARNING: ThreadSanitizer|runtime error:' "$report"; then
    reported=1
  fi
done
if [ -n "$reported" ]; then
  echo "isolate.sh: a sanitizer reported an error in a program the test ran" >&2
  [ $rc -eq 0 ] && rc=1
fi
if [ -n "$server" ]; then
  kill $server 2>/dev/null
  wait $server 2>/dev/null
fi
rm -rf "$root"
exit $rc
