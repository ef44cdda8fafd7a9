#!/bin/bash
# Whole-process parallel efficiency of pixloom-batch for the generators whose pixels
# depend on their position and settings alone: each script makes a WIDTH x HEIGHT image
# and generates it once (SAVE=1 saves it as well, a write and an fsync that one core
# does however many there are). T1 is the median wall time pinned to the first
# processor of CPUS, TN pinned to all N of them; the efficiency is T1 / (N x TN).
# The machine's load is printed before and after: another program's work on one of
# the processors counts against TN. The clock is bash's own (EPOCHREALTIME): reading it
# starts no process, which would count against the short TN more than against T1.
#   bench/parallel_efficiency.sh [BUILD_DIR] [CPUS] [RUNS] [SIZE]
# CPUS as taskset takes them (0-14, or 8,9,12,13); default every processor.
set -eu
export LC_ALL=C
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
cpus=${2:-0-$(($(nproc) - 1))}
runs=${3:-7}
size=${4:-4096}
batch="$build/pixloom-batch"
[ -x "$batch" ] || { echo "no $batch: build pixloom-batch first" >&2; exit 2; }
command -v taskset >/dev/null || { echo "taskset is needed (util-linux)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
export XDG_CONFIG_HOME="$work/cfg"
mkdir "$work/out"
[ -n "${EPOCHREALTIME:-}" ] || { echo "bash 5 or later is needed" >&2; exit 2; }

first=${cpus%%[-,]*}
n=$(taskset -c "$cpus" nproc)

cd "$work/out"
# The median wall time of RUNS runs of the script on the processors given.
median() {
  local times=() i=0
  while [ "$i" -lt "$runs" ]; do
    start=$EPOCHREALTIME
    taskset -c "$1" "$batch" "$2" >/dev/null 2>&1 || echo "$2 failed" >&2
    end=$EPOCHREALTIME
    times+=("$(awk "BEGIN { print $end - $start }")")
    i=$((i + 1))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'
}

echo "load $(cut -d' ' -f1-3 /proc/loadavg); $n processors ($cpus); ${size} x ${size}"
for f in Cross_Waves Flow Harmony Harmony-N Radial Flower Clouds Fire Marble Noiz Noiz2 Parkay Swirl Wood; do
  script="$work/$f.pxs"
  printf '!Image %s %s\n/%s\n!Generate\n' "$size" "$size" "$(echo "$f" | tr '_' ' ')" >"$script"
  [ "${SAVE:-0}" = 1 ] && echo "!Save out" >>"$script"
  taskset -c "$cpus" "$batch" "$script" >/dev/null 2>&1 || true  # warm-up
  t1=$(median "$first" "$script")
  tn=$(median "$cpus" "$script")
  awk -v f="$f" -v a="$t1" -v b="$tn" -v n="$n" \
    'BEGIN { printf "%-12s T1 %7.1f ms  T%d %6.1f ms  efficiency %.3f\n", f, a * 1000, n, b * 1000, a / (n * b) }'
done
echo "load $(cut -d' ' -f1-3 /proc/loadavg)"
