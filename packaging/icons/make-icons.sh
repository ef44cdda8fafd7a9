#!/bin/sh
# Renders the icon from icon.pxs with pixloom-batch and writes the PNG sizes beside this
# script (rounded corners, transparent outside). Needs ImageMagick's convert.
#   packaging/icons/make-icons.sh build/pixloom-batch
set -eu
batch=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && "$batch" "$here/icon.pxs")
convert "$work/ICON.BMP" \( -size 256x256 xc:none -fill white \
    -draw "roundrectangle 8,8 247,247 40,40" \) -alpha off -compose CopyOpacity -composite \
    "$work/icon.png"
for s in 16 24 32 48 64 128 256; do
    convert "$work/icon.png" -resize "${s}x${s}" -strip "$here/pixloom-$s.png"
done
