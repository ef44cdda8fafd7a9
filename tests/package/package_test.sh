#!/bin/sh
# Installs the build into a temporary prefix and checks the tree and the validators, runs
# the GNU parallel farm example from there, then builds the Debian package, checks it
# with lintian, unpacks it into a temporary root and runs pixloom-batch, the setup
# program's unattended mode and (on a headless weston) the desktop program from there.
#   package_test.sh SOURCE_DIR BUILD_DIR
set -eu
src=$1
build=$2
work=$(mktemp -d)
cleanup() {
    [ -z "${weston_pid:-}" ] || kill "$weston_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# 1. cmake --install into a prefix.
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/pixloom bin/pixloom-batch bin/pixloom-setup \
         share/applications/org.pixloom.Pixloom.desktop \
         share/metainfo/org.pixloom.Pixloom.metainfo.xml \
         share/mime/packages/pixloom.xml \
         share/icons/hicolor/16x16/apps/org.pixloom.Pixloom.png \
         share/icons/hicolor/48x48/apps/org.pixloom.Pixloom.png \
         share/icons/hicolor/256x256/apps/org.pixloom.Pixloom.png \
         share/man/man1/pixloom.1.gz share/man/man1/pixloom-batch.1.gz share/man/man1/pixloom-setup.1.gz \
         share/doc/pixloom/changelog.gz share/doc/pixloom/copyright \
         share/doc/pixloom/examples/waves.pxs share/doc/pixloom/examples/farm/parallel.sh \
         share/doc/pixloom/examples/farm/loop-frames.sh share/doc/pixloom/examples/farm/spin.pxs \
         share/doc/pixloom/examples/farm/kubernetes/render-job.yaml; do
    [ -f "$prefix/$f" ] || fail "not installed: $f"
done
[ ! -e "$prefix/bin/install" ] || fail "bin/install would shadow the system's install command"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix/share/applications/org.pixloom.Pixloom.desktop" ||
        fail "desktop-file-validate"
else
    echo "skipped: desktop-file-validate not found"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$prefix/share/metainfo/org.pixloom.Pixloom.metainfo.xml" ||
        fail "appstreamcli validate"
else
    echo "skipped: appstreamcli not found"
fi
if command -v xmllint >/dev/null; then
    xmllint --noout "$prefix/share/mime/packages/pixloom.xml" || fail "MIME file is not XML"
fi
if command -v groff >/dev/null; then
    for m in "$prefix"/share/man/man1/*.1.gz; do
        out=$(gzip -dc "$m" | groff -man -Tutf8 -ww -z 2>&1) || fail "groff: $m"
        [ -z "$out" ] || fail "groff warnings in $m: $out"
    done
fi

# The GNU parallel example, as installed: its slices give the files of one full run,
# names with blanks included.
if command -v parallel >/dev/null; then
    farm="$work/farm job"
    mkdir -p "$farm/full" "$farm/sliced"
    sed -e 's/^!Image 1024 768/!Image 40 24/' -e 's/^!SetFrames 300/!SetFrames 13/' \
        "$prefix/share/doc/pixloom/examples/farm/spin.pxs" >"$farm/my spin.pxs"
    export XDG_CONFIG_HOME="$work/farm-config"
    (cd "$farm/full" && "$prefix/bin/pixloom-batch" "../my spin.pxs") || fail "the full run of the farm script"
    (cd "$farm/sliced" && PIXLOOM_BATCH="$prefix/bin/pixloom-batch" \
        sh "$prefix/share/doc/pixloom/examples/farm/parallel.sh" "../my spin.pxs" 4 -- -j 2) ||
        fail "the installed parallel.sh"
    [ "$(ls "$farm/full" | wc -l)" -eq 14 ] || fail "the full run wrote $(ls "$farm/full" | wc -l) files"
    for f in "$farm"/full/*; do
        cmp -s "$f" "$farm/sliced/$(basename "$f")" || fail "parallel.sh: $(basename "$f") differs"
    done
    [ "$(ls "$farm/sliced" | wc -l)" -eq 14 ] || fail "parallel.sh wrote other files"
    # A slice size that is no positive number, and a script that is not there, are said
    # once and plainly.
    for bad in 0 -2 x 1.5; do
        out=$(cd "$farm" && PIXLOOM_BATCH="$prefix/bin/pixloom-batch" \
            sh "$prefix/share/doc/pixloom/examples/farm/parallel.sh" "my spin.pxs" "$bad" 2>&1) &&
            fail "parallel.sh took the slice size $bad"
        [ "$out" = "parallel.sh: the slice size must be a whole number of frames from 1, not \"$bad\"" ] ||
            fail "parallel.sh said: $out"
    done
    out=$(cd "$farm" && PIXLOOM_BATCH="$prefix/bin/pixloom-batch" \
        sh "$prefix/share/doc/pixloom/examples/farm/parallel.sh" "no such.pxs" 2>&1) && fail "parallel.sh ran"
    [ "$out" = 'parallel.sh: the script "no such.pxs" is not found' ] || fail "parallel.sh said: $out"
    out=$(cd "$farm" && PIXLOOM_BATCH="$work/nowhere/pixloom-batch" \
        sh "$prefix/share/doc/pixloom/examples/farm/parallel.sh" "my spin.pxs" 2>&1) && fail "parallel.sh ran"
    case $out in "parallel.sh: the program \"$work/nowhere/pixloom-batch\" is not found"*) ;;
        *) fail "parallel.sh said: $out" ;; esac
else
    echo "skipped: the GNU parallel example (parallel not installed)"
fi

# The Kubernetes job: its slice count worked out from the script, ceil(13 / 4) pods.
farmk="$work/kubernetes"
mkdir -p "$farmk"
sed -e 's/^!Image 1024 768/!Image 40 24/' -e 's/^!SetFrames 300/!SetFrames 13/' \
    "$prefix/share/doc/pixloom/examples/farm/spin.pxs" >"$farmk/spin.pxs"
(cd "$farmk" && PIXLOOM_BATCH="$prefix/bin/pixloom-batch" \
    sh "$prefix/share/doc/pixloom/examples/farm/kubernetes/job.sh" spin.pxs 4 >job.yaml) || fail "job.sh"
grep -q '^  completions: 4$' "$farmk/job.yaml" || fail "job.sh: not 4 completions"
grep -q '^  parallelism: 4$' "$farmk/job.yaml" || fail "job.sh: not 4 pods at once"
grep -q 'imagePullPolicy: IfNotPresent' "$farmk/job.yaml" || fail "job.sh: the image would be pulled"
! grep -q '@' "$farmk/job.yaml" || fail "job.sh left a placeholder"

# 2. The Debian package, unpacked and run.
if ! command -v cpack >/dev/null || ! command -v dpkg-deb >/dev/null ||
   ! command -v dpkg-shlibdeps >/dev/null; then
    echo "skipped: the Debian package (cpack, dpkg-deb or dpkg-shlibdeps missing)"
    exit 0
fi
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" >/dev/null 2>&1) ||
    fail "cpack -G DEB"
deb=$(ls "$work"/deb/pixloom_*.deb)
dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6 || fail "Depends lacks the Qt libraries"
# The X11 plugin is needed, the Wayland one wanted (X11 stands in without it).
dpkg-deb -f "$deb" Depends | grep -q qt6-qpa-plugins || fail "Depends lacks qt6-qpa-plugins"
dpkg-deb -f "$deb" Recommends | grep -q qt6-wayland || fail "Recommends lacks qt6-wayland"
dpkg-deb -f "$deb" Description | grep -q "filters; palettes" || fail "the description lost its semicolons"
if command -v lintian >/dev/null; then
    lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$work/lintian.out" 2>&1 ||
        { cat "$work/lintian.out" >&2; fail "lintian"; }
else
    echo "skipped: lintian not found"
fi
root=$work/root
dpkg-deb -x "$deb" "$root"
[ -x "$root/usr/bin/pixloom-batch" ] || fail "package lacks usr/bin/pixloom-batch"

mkdir -p "$work/run" "$work/home"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data" \
       XDG_RUNTIME_DIR="$work/home"
printf '!Image 64 40\n/Clouds\n!Generate\n!Save sky\n' > "$work/run/sky.pxs"
(cd "$work/run" && "$root/usr/bin/pixloom-batch" sky.pxs) || fail "packaged pixloom-batch"
[ -s "$work/run/SKY.BMP" ] || fail "packaged pixloom-batch wrote no SKY.BMP"
mkdir -p "$work/run2"
(cd "$work/run2" && "$build/pixloom-batch" ../run/sky.pxs) || fail "built pixloom-batch"
cmp -s "$work/run/SKY.BMP" "$work/run2/SKY.BMP" || fail "packaged and built pictures differ"

(cd "$src/examples/setup/disk1" &&
 "$root/usr/bin/pixloom-setup" --unattended --to "$work/dest" >"$work/setup.out" 2>&1) ||
    { cat "$work/setup.out" >&2; fail "packaged pixloom-setup --unattended"; }
grep -q "SetupResult 0" "$work/setup.out" || fail "setup did not report SetupResult 0"
[ -f "$work/dest/README.TXT" ] || fail "setup did not install README.TXT"
# The desktop program from the package: a missing platform plugin is named as such, and
# on a Wayland compositor (a headless weston) it starts without any X display.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=nosuchplugin "$root/usr/bin/pixloom" 2>&1) &&
    fail "pixloom started without a platform plugin"
case $out in *'pixloom: Qt'"'"'s platform plugin "nosuchplugin" is not installed'*) ;;
    *) fail "pixloom without its plugin said: $out" ;; esac
plugins=$(find /usr/lib -path '*qt6/plugins/platforms/libqwayland-generic.so' 2>/dev/null | head -n 1)
if command -v weston >/dev/null && [ -n "$plugins" ]; then
    runtime="$work/runtime"
    mkdir -p "$runtime" && chmod 700 "$runtime"
    XDG_RUNTIME_DIR="$runtime" weston --backend=headless-backend.so --socket=pixloom-test --idle-time=0 \
        >"$work/weston.log" 2>&1 &
    weston_pid=$!
    i=0
    while [ ! -S "$runtime/pixloom-test" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
    [ -S "$runtime/pixloom-test" ] || { cat "$work/weston.log" >&2; fail "weston did not start"; }
    env -u DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=pixloom-test \
        "$root/usr/bin/pixloom" >"$work/wayland.out" 2>&1 &
    pixloom_pid=$!
    sleep 3
    kill -0 "$pixloom_pid" 2>/dev/null || { cat "$work/wayland.out" >&2; fail "pixloom ended on Wayland"; }
    kill "$pixloom_pid"
    wait "$pixloom_pid" 2>/dev/null || true
else
    echo "skipped: pixloom on Wayland (weston or Qt's Wayland plugin not installed)"
fi
echo "package test passed"
