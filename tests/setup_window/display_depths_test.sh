#!/bin/sh
# The setup and the desktop program on X screens of 8, 16 and 24 bits per pixel (Xvfb,
# no window manager). On 8 bits each says that the display cannot be used, and what to
# run instead, and exits 2 without a crash. On 16 and 24 the setup draws its first
# message box ("Can't locate 'install.ins'"), which Return answers, and exits 0; the
# desktop program shows its main window.
#   display_depths_test.sh INSTALL PIXLOOM
set -eu
install=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
pixloom=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
for tool in Xvfb xdotool timeout; do
  command -v $tool >/dev/null 2>&1 || { echo "$tool is not installed: skipped"; exit 77; }
done
work=$(mktemp -d)
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/err" ] && cat "$work/err" >&2; exit 1; }
mkdir -p "$work/empty" "$work/home" "$work/run"
chmod 700 "$work/run"

for depth in 8 16 24; do
  : >"$work/display"
  Xvfb -displayfd 3 -screen 0 800x600x$depth -nolisten tcp 3>"$work/display" 2>/dev/null &
  xvfb=$!
  for i in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "Xvfb at depth $depth did not start"
  export DISPLAY=:$(cat "$work/display")
  export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config" \
    XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb
  (set +e; cd "$work/empty" && timeout 30 "$install" >"$work/out" 2>"$work/err"; echo $? >"$work/rc") &
  setup=$!
  if [ "$depth" = 8 ]; then
    wait $setup || true
    [ "$(cat "$work/rc")" = 2 ] || fail "depth 8: exit $(cat "$work/rc"), not 2"
    grep -q "8 bits per pixel" "$work/err" && grep -q -- "--unattended" "$work/err" ||
      fail "depth 8: no word of the display or of --unattended"
  else
    box=$(timeout 15 xdotool search --sync --onlyvisible --name '^Installer$' | head -1) ||
      fail "depth $depth: no message box shown"
    sleep 0.5
    xdotool windowfocus --sync "$box" key Return
    wait $setup || true
    [ "$(cat "$work/rc")" = 0 ] || fail "depth $depth: exit $(cat "$work/rc"), not 0"
  fi

  rm -f "$work/rc"
  (set +e; cd "$work/empty" && timeout 30 "$pixloom" >"$work/out" 2>"$work/err" &
   echo $! >"$work/pid"; wait $!; echo $? >"$work/rc") &
  desktop=$!
  if [ "$depth" = 8 ]; then
    wait $desktop || true
    [ "$(cat "$work/rc")" = 2 ] || fail "pixloom, depth 8: exit $(cat "$work/rc"), not 2"
    grep -q "8 bits per pixel" "$work/err" && grep -q "pixloom-batch" "$work/err" ||
      fail "pixloom, depth 8: no word of the display or of pixloom-batch"
  else
    timeout 15 xdotool search --sync --onlyvisible --name '^Pixloom 1\.0$' >/dev/null ||
      fail "pixloom, depth $depth: no main window shown"
    [ ! -s "$work/rc" ] || fail "pixloom, depth $depth: ended with $(cat "$work/rc")"
    kill "$(cat "$work/pid")" 2>/dev/null || true  # timeout hands the TERM on to pixloom
    wait $desktop || true
  fi
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  xvfb=
done
echo "the setup and pixloom at depths 8, 16 and 24: passed"
