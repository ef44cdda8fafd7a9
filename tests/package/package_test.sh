#!/bin/sh
# Installs the build into a temporary prefix and checks the tree and the validators, then
# builds the Debian package, unpacks it into a temporary root and runs pixloom-batch and
# the setup program's unattended mode from there.
#   package_test.sh SOURCE_DIR BUILD_DIR
set -eu
src=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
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
         share/man/man1/pixloom.1 share/man/man1/pixloom-batch.1 share/man/man1/pixloom-setup.1 \
         share/doc/pixloom/examples/waves.pxs; do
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
    for m in "$prefix"/share/man/man1/*.1; do
        out=$(groff -man -Tutf8 -ww -z "$m" 2>&1) || fail "groff: $m"
        [ -z "$out" ] || fail "groff warnings in $m: $out"
    done
fi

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
echo "package test passed"
