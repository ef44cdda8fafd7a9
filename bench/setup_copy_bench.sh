#!/bin/sh
# The setup's copy in its window against the unattended one, on one disk set made here
# (FILES files of 10 MB, plain): each run installs the whole set, the window's dialogs
# answered with xdotool. Prints for each mode the medians of the copy phase (the first
# file created to the last one written, from the files' own times) and of the setup's
# CPU time (user + system), and the window's figures over the unattended ones.
# Needs a display (DISPLAY, with a window manager) and xdotool; pin it with taskset for
# steadier figures.
#   bench/setup_copy_bench.sh [BUILD_DIR] [RUNS] [FILES]
set -eu
export LC_ALL=C
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
runs=${2:-5}
files=${3:-30}
setup="$build/setup/install"
[ -x "$setup" ] || { echo "no $setup: build install_setup first" >&2; exit 2; }
[ -n "${DISPLAY:-}" ] && command -v xdotool >/dev/null || { echo "needs DISPLAY and xdotool" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
mkdir -p "$work/disk"

# The disk set: FILES plain files and a script that installs them all into $work/dest.
{
  printf '[Application]\nAPPNAME=Copy Bench\n[DestDirs]\nCOUNT=1\nDIR00=%s\n' "$work/dest"
  printf '[Disks]\nCOUNT=1\nDISK00=One\n[Files00]\nCOUNT=%d\n' "$files"
  i=0
  while [ "$i" -lt "$files" ]; do
    name=$(printf 'DATA%02d.BIN' "$i")
    head -c $((10485760 + i * 1000)) /dev/urandom >"$work/disk/$name"
    printf 'FILE%02d=%s,%s,-,-,0,-1\n' "$i" "$name" "$name"
    i=$((i + 1))
  done
} >"$work/plain.txt"
perl -e '
    local $/; open my $in, "<", $ARGV[0] or die; my $text = <$in>;
    my $k = 0x1234; my $out = pack("v", $k);
    for my $j (0 .. length($text) - 1) { $out .= chr(ord(substr($text, $j, 1)) ^ (($k + $j) & 0xFF)); }
    open my $o, ">", $ARGV[1] or die; binmode $o; print $o $out;' "$work/plain.txt" "$work/disk/install.ins"

# One install in mode (window or unattended); appends "phase cpu" to $work/$mode.
run() {
  mode=$1
  rm -rf "$work/dest" "$work/home"
  mkdir -p "$work/home/run" && chmod 700 "$work/home/run"
  cd "$work/disk"
  export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config" \
    XDG_RUNTIME_DIR="$work/home/run"
  timing="$work/time"
  if [ "$mode" = unattended ]; then
    /usr/bin/time -f '%U %S' -o "$timing" "$setup" --unattended --windows-dir "$work/home/win" >/dev/null 2>&1
  else
    QT_QPA_PLATFORM=xcb /usr/bin/time -f '%U %S' -o "$timing" "$setup" --windows-dir "$work/home/win" \
      >/dev/null 2>&1 &
    pid=$!
    until xdotool search --name '^Copy Bench - Paths$' >/dev/null 2>&1; do sleep 0.02; done
    sleep 0.1
    xdotool key Return
    until [ "$(ls "$work/dest" 2>/dev/null | grep -c '\.BIN$')" = "$files" ] &&
      ! ls "$work/dest" | grep -q part; do sleep 0.02; done
    while kill -0 $pid 2>/dev/null; do xdotool key Return; sleep 0.05; done
    wait $pid || true
  fi
  phase=$(stat -c '%.9W %.9Y' "$work/dest"/*.BIN |
    awk 'NR == 1 || $1 < b { b = $1 } $2 > m { m = $2 } END { printf "%.3f", m - b }')
  echo "$phase $(awk '{ printf "%.2f", $1 + $2 }' "$timing")" >>"$work/$mode"
  cd "$here"
}

i=0
while [ "$i" -lt "$runs" ]; do
  run window
  run unattended
  i=$((i + 1))
done
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
for mode in window unattended; do
  eval "${mode}_phase=$(cut -d' ' -f1 "$work/$mode" | median)"
  eval "${mode}_cpu=$(cut -d' ' -f2 "$work/$mode" | median)"
done
printf '%-11s %10s %10s\n' "" "copy (s)" "cpu (s)"
printf '%-11s %10.3f %10.2f\n' window "$window_phase" "$window_cpu" unattended "$unattended_phase" "$unattended_cpu"
printf '%-11s %10.2f %10.2f\n' "ratio" "$(awk "BEGIN { print $window_phase / $unattended_phase }")" \
  "$(awk "BEGIN { print $window_cpu / $unattended_cpu }")"
