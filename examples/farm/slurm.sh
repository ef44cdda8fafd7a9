#!/bin/bash
# A Slurm array job: each task renders one slice of spin.pxs's 300 frames into the
# shared folder it is submitted from.
#
#   sbatch --array=0-14 slurm.sh          # 15 tasks of 20 frames each
#
# SLICE frames per task (default 20); the last task may reach past the end of the
# loop: it renders what is left.
#SBATCH --job-name=pixloom-spin
#SBATCH --cpus-per-task=1
#SBATCH --output=pixloom-%A_%a.log
set -eu
slice=${SLICE:-20}
first=$((SLURM_ARRAY_TASK_ID * slice + 1))
last=$((first + slice - 1))
exec pixloom-batch --frames "$first-$last" spin.pxs
