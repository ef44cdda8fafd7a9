#!/bin/sh
# Compares the pictures of two builds of pixloom-batch byte for byte: every function
# at several sizes with its defaults (the filters on the picture the function before
# them left), every function over one picture with a few changed settings, and the
# scripts in examples/ and tests/fixtures/scripts. Prints the files that differ and
# exits 1 if any does.
#   bench/compare_pictures.sh BUILD_DIR REFERENCE_BUILD_DIR [SIZES]
set -eu
export LC_ALL=C
here=$(cd "$(dirname "$0")" && pwd)
new=$(cd "$1" && pwd)/pixloom-batch
ref=$(cd "$2" && pwd)/pixloom-batch
sizes=${3:-"1x1 7x5 128x128 333x211 1024x768"}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
functions="Cross_Waves Flow Harmony Harmony-N Radial Flower Clouds Fire Marble Parkay Swirl Wood
Bubbles Circles Cuts Meander Noiz Noiz2 Plasma Static Streaks Waterfall Blur Emboss Matrix_3
Scramble Trim_Edges"

script="$work/all.pxs"
: >"$script"
for size in $sizes; do
  w=${size%x*} h=${size#*x}
  echo "!Image $w $h" >>"$script"
  for f in $functions; do
    name=$(echo "$f" | tr '_' ' ')
    printf '/%s\n' "$name" >>"$script"
    # Circles looks for places for its discs until they all fit: the default Count
    # of 20 never does, nor does any on tiny images.
    if [ "$f" = Circles ]; then
      [ "$w" -lt 100 ] && continue
      echo "Count 13" >>"$script"
    fi
    printf '!Generate\n!Save %s-%s.bmp\n' "$f" "$size" >>"$script"
  done
done
# Settings away from the defaults, at one size.
cat >>"$script" <<'PXS'
!Image 257 190
/Clouds
Mode 1
Octaves 7
!Generate
!Save clouds-sym.bmp
/Fire
Flicker 2.5
Offset 0.7
!Generate
!Save fire-flicker.bmp
/Noiz
Static_Scale 0.5
!Generate
!Save noiz-static.bmp
/Harmony
Noise_Scale 1
!Generate
!Save harmony-noise.bmp
/Swirl
Noise_Scale 0.5
Noise_Freq 0.5
!Generate
!Save swirl-noise.bmp
/Radial
Noise_Scale 0.8
!Generate
!Save radial-noise.bmp
/Flower
Noise_Scale 0.6
!Generate
!Save flower-noise.bmp
/Parkay
Frequency_1 -3
Noise_Scale -2
Block_X 45
!Generate
!Save parkay-no-rings.bmp
Frequency_1 50
Noise_Scale 4
Block_X 32
PXS
# The filters over a fresh picture each, with settings whose sums wrap round, whose
# products leave the short range, and in every plot mode.
for mode in Normal Mix50 XOR Modulus; do
  echo "!Plot_Mode $mode" >>"$script"
  for setting in "Blur Center_Weight 292" "Blur Center_Weight -9" "Blur Center_Weight 30000" \
    "Blur Center_Weight -7" "Emboss Weight 0" "Emboss Weight 200" "Emboss Weight -0.3" \
    "Emboss Weight 1e-300" "Emboss Weight 140" "Matrix_3 C12 300" "Matrix_3 C22 -129" "Matrix_3 C22 9"; do
    set -- $setting
    printf '/Plasma\n!Generate\n/%s\n%s %s\n!Generate\n!Save f-%s-%s-%s-%s.bmp\n' \
      "$(echo "$1" | tr '_' ' ')" "$2" "$3" "$mode" "$1" "$2" "$3" >>"$script"
  done
done
echo "!Plot_Mode Normal" >>"$script"
# Every wave shape through the wave generators.
for shape in Cosine Cosine2 Cosine3 Cosine4 1-Cosine 1-Cosine2 1-Cosine3 1-Cosine4 Triangle Noize Bump; do
  echo "!Wave_Type $shape" >>"$script"
  for f in Cross_Waves Flow Harmony Harmony-N Radial Flower Marble Swirl Wood Parkay; do
    printf '/%s\n!Generate\n!Save %s-%s.bmp\n' "$(echo "$f" | tr '_' ' ')" "$f" "$shape" >>"$script"
  done
done

run() {  # run BATCH DIR SCRIPT...
  batch=$1 dir=$2
  shift 2
  mkdir -p "$dir"
  for s in "$@"; do
    sub="$dir/$(basename "$s" .pxs)"
    mkdir -p "$sub"
    (cd "$sub" && XDG_CONFIG_HOME="$work/cfg-$(basename "$dir")" "$batch" "$s" >/dev/null 2>&1) ||
      echo "$(basename "$dir"): $s failed" >&2
  done
}
scripts="$script $(ls "$here"/../examples/*.pxs "$here"/../tests/fixtures/scripts/*.pxs)"
run "$new" "$work/new" $scripts &
run "$ref" "$work/ref" $scripts
wait
if diff -r -q "$work/ref" "$work/new"; then
  echo "same: $(find "$work/new" -type f | wc -l) files"
else
  exit 1
fi
