#!/bin/sh
# Times pixloom-batch on the scripts in bench/scripts: the four random fills at
# 320 x 200 and 4096 x 4096, and a 30-frame animation loop. Prints the median wall
# time of several runs of each, in seconds.
#   bench/batch_bench.sh [BUILD_DIR] [RUNS]
set -eu
export LC_ALL=C
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
runs=${2:-5}
batch="$build/pixloom-batch"
[ -x "$batch" ] || { echo "no $batch: build pixloom-batch first" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
export XDG_CONFIG_HOME="$work/cfg"

now() { date +%s.%N; }
for script in "$here"/scripts/*.pxs "$here"/../examples/waves.pxs; do
  times=
  i=0
  while [ "$i" -lt "$runs" ]; do
    rm -rf "$work/out" && mkdir "$work/out"
    start=$(now)
    (cd "$work/out" && "$batch" "$script" >/dev/null 2>&1) || echo "$script failed" >&2
    end=$(now)
    times="$times $(awk "BEGIN { print $end - $start }")"
    i=$((i + 1))
  done
  median=$(printf '%s\n' $times | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
  printf '%-28s %8.3f s\n' "$(basename "$script")" "$median"
done
