#!/bin/sh
# Prints the render job for a script, its slice count worked out from the script's
# longest loop: ceil(frames / SLICE) pods.
#
#   sh job.sh spin.pxs 20 | kubectl apply -f -     # 15 pods of 20 frames
#   kubectl wait --for=condition=complete job/pixloom-render --timeout=2h
#
# The script is read here (pixloom-batch on the PATH, or PIXLOOM_BATCH) and must also
# lie in the claim's folder under the same name.
set -eu
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: job.sh SCRIPT [SLICE]" >&2
  exit 2
fi
script=$1
slice=${2:-20}
case $slice in
  '' | *[!0-9]* | 0 | 0*)
    echo "job.sh: the slice size must be a whole number of frames from 1, not \"$slice\"" >&2
    exit 2
    ;;
esac
here=$(dirname "$0")
frames=$(FARM_CALLER=job.sh sh "$here/../loop-frames.sh" "$script") || exit 2
slices=$(( (frames + slice - 1) / slice ))
name=$(basename "$script")
case $name in
  *[!A-Za-z0-9._-]*)
    echo "job.sh: give the script a name of letters, digits, \".\", \"_\" and \"-\" for the pods" >&2
    exit 2
    ;;
esac
sed -e "s/@SLICES@/$slices/g" -e "s/@SLICE@/$slice/g" -e "s/@SCRIPT@/$name/g" "$here/render-job.yaml"
