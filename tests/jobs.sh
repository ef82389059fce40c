#!/bin/bash
# The jobs of the build and of the suite, which run.sh and test.sh take from
# scripts/deps.sh: KALMI_JOBS when it is a whole number from 1, refused in words
# naming it otherwise, one per processor when it is not set.
source "$1/scripts/deps.sh"
set +e
fail() {
  echo "FAIL: $*"
  exit 1
}
[ "$(KALMI_JOBS=3 kalmi_jobs)" = 3 ] || fail "KALMI_JOBS=3 not taken"
[ "$(KALMI_JOBS=12 kalmi_jobs)" = 12 ] || fail "KALMI_JOBS=12 not taken"
[ "$(unset KALMI_JOBS; kalmi_jobs)" = "$(nproc)" ] || fail "without KALMI_JOBS, not one per processor"
[ "$(KALMI_JOBS= kalmi_jobs)" = "$(nproc)" ] || fail "an empty KALMI_JOBS, not one per processor"
for bad in 0 -2 x 2x " 3" 1.5; do
  if told="$(KALMI_JOBS="$bad" kalmi_jobs 2>&1)"; then
    fail "KALMI_JOBS='$bad' taken as '$told'"
  fi
  case "$told" in
    *"KALMI_JOBS must be"*"'$bad'"*) ;;
    *) fail "KALMI_JOBS='$bad' refused without words: '$told'" ;;
  esac
done
echo "ok"
