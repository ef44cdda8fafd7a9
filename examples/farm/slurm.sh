#!/bin/bash
# A Slurm array job: each task renders one slice of a script's frames into the shared
# folder it is submitted from.
#
#   frames=$(sh loop-frames.sh spin.pxs)                  # 300
#   sbatch --array=0-$(( (frames + 19) / 20 - 1 )) slurm.sh spin.pxs 20
#
# SCRIPT (default spin.pxs) and SLICE, the frames per task (default 20); the last task
# may reach past the end of the loop: it renders what is left.
#SBATCH --job-name=pixloom
#SBATCH --cpus-per-task=1
#SBATCH --output=pixloom-%A_%a.log
set -eu
script=${1:-spin.pxs}
slice=${2:-20}
case $slice in
  '' | *[!0-9]* | 0 | 0*)
    echo "slurm.sh: the slice size must be a whole number of frames from 1, not \"$slice\"" >&2
    exit 2
    ;;
esac
first=$((SLURM_ARRAY_TASK_ID * slice + 1))
last=$((first + slice - 1))
exec pixloom-batch --frames "$first-$last" -- "$script"
