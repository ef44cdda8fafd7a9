#!/bin/sh
# Renders a script's animation in slices with GNU parallel, one slice per job, into the
# current folder; the frames and the frame list are those of one full run.
#
#   parallel.sh SCRIPT [SLICE] [-- PARALLEL-OPTION ...]
#
# SLICE is the number of frames a job renders (a whole number from 1, default 20). The
# options after "--" go to parallel: "-j 4" for four jobs at once, or "--sshlogin
# host1,host2 --workdir ." to spread the slices over hosts that see the same folder and
# have pixloom-batch on their PATH. PIXLOOM_BATCH names the program (default:
# pixloom-batch).
set -eu
usage() {
  echo "usage: parallel.sh SCRIPT [SLICE] [-- PARALLEL-OPTION ...]" >&2
  exit 2
}
[ $# -ge 1 ] || usage
script=$1
shift
slice=20
if [ $# -gt 0 ] && [ "$1" != "--" ]; then
  slice=$1
  shift
fi
if [ $# -gt 0 ]; then
  [ "$1" = "--" ] || usage
  shift
fi
case $slice in
  '' | *[!0-9]* | 0 | 0*)
    echo "parallel.sh: the slice size must be a whole number of frames from 1, not \"$slice\"" >&2
    exit 2
    ;;
esac
if ! command -v parallel >/dev/null 2>&1; then
  echo "parallel.sh: GNU parallel is not installed (Debian: the package parallel)" >&2
  exit 2
fi
here=$(dirname "$0")
frames=$(FARM_CALLER=parallel.sh sh "$here/loop-frames.sh" "$script") || exit 2
batch=${PIXLOOM_BATCH:-pixloom-batch}

# One job per slice: 1-20, 21-40, ...; a job that fails stops the rest. -q hands the
# program and the script to each job as they are, blanks and all.
seq 1 "$slice" "$frames" |
  parallel -q --halt now,fail=1 "$@" "$batch" --frames "{}-{= \$_ += $slice - 1 =}" -- "$script"
