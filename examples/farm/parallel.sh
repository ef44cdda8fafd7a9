#!/bin/sh
# Renders a script's animation in slices with GNU parallel, one slice per job, into the
# current folder; the frames and the frame list are those of one full run.
#
#   parallel.sh SCRIPT [SLICE] [-- PARALLEL-OPTION ...]
#
# SLICE is the number of frames a job renders (default 20). The options after "--" go
# to parallel: "-j 4" for four jobs at once, or "--sshlogin host1,host2 --workdir ."
# to spread the slices over hosts that see the same folder and have pixloom-batch on
# their PATH. PIXLOOM_BATCH names the program (default: pixloom-batch).
set -eu
script=$1
shift
slice=20
if [ $# -gt 0 ] && [ "$1" != "--" ]; then
  slice=$1
  shift
fi
[ $# -gt 0 ] && [ "$1" = "--" ] && shift
batch=${PIXLOOM_BATCH:-pixloom-batch}

# The longest loop of the script, from the plan a dry run prints.
frames=$("$batch" --dry-run "$script" | sed -n 's/^# loop [0-9]* ([!A-Za-z]*, \([0-9]*\) frames\{0,1\}).*/\1/p' |
  sort -n | tail -n 1)
if [ -z "$frames" ]; then
  echo "parallel.sh: $script has no animation loop" >&2
  exit 2
fi

# One job per slice: 1-20, 21-40, ...; a job that fails stops the rest.
seq 1 "$slice" "$frames" |
  parallel --halt now,fail=1 "$@" "$batch" --frames '{}-{= $_ += '"$slice"' - 1 =}' "$script"
