#!/bin/sh
# Prints the number of frames of the longest animation loop of a script, from the plan
# a dry run prints; the farm examples derive their slice counts from it.
#
#   loop-frames.sh SCRIPT
#
# PIXLOOM_BATCH names the program (default: pixloom-batch); FARM_CALLER, the example
# whose messages these are.
set -eu
who=${FARM_CALLER:-loop-frames.sh}
if [ $# -ne 1 ]; then
  echo "usage: loop-frames.sh SCRIPT" >&2
  exit 2
fi
script=$1
batch=${PIXLOOM_BATCH:-pixloom-batch}
if ! command -v "$batch" >/dev/null 2>&1; then
  echo "$who: the program \"$batch\" is not found (install pixloom-batch or set PIXLOOM_BATCH)" >&2
  exit 2
fi
if [ ! -f "$script" ]; then
  echo "$who: the script \"$script\" is not found" >&2
  exit 2
fi
plan=$("$batch" --dry-run --quiet -- "$script") || {
  echo "$who: \"$batch\" could not read \"$script\"" >&2
  exit 2
}
frames=$(printf '%s\n' "$plan" |
  sed -n 's/^# loop [0-9]* ([!A-Za-z]*, \([0-9]*\) frames\{0,1\}).*/\1/p' | sort -n | tail -n 1)
if [ -z "$frames" ]; then
  echo "$who: \"$script\" has no animation loop" >&2
  exit 2
fi
echo "$frames"
