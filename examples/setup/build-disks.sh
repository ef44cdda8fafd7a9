#!/bin/sh
# Rebuilds the sample disk set disk1/ and disk2/ from src/: scrambles src/install.txt into
# disk1/install.ins, compresses with Debian's mscompress (apt-get install mscompress) and
# packs the COMB container. Needs perl.
set -eu
cd "$(dirname "$0")"
rm -rf disk1 disk2 work
mkdir -p disk1 disk2/FILES work

# Stored form: a 16-bit start value k, then text byte j XOR ((k + j) mod 256).
perl -e '
    local $/; open my $in, "<", $ARGV[0] or die; my $text = <$in>;
    my $k = 0x5A3C; my $out = pack("v", $k);
    for my $j (0 .. length($text) - 1) {
        $out .= chr(ord(substr($text, $j, 1)) ^ (($k + $j) & 0xFF));
    }
    open my $o, ">", $ARGV[1] or die; binmode $o; print $o $out;
' src/install.txt disk1/install.ins

cp -p src/HELLO.EXE src/README.TXT src/SHARED.DAT disk1/
cp src/MANUAL.TXT disk2/FILES/
cp src/NOTES.TXT src/EXTRA2.TXT work/
(cd work && mscompress NOTES.TXT EXTRA2.TXT)
cp work/NOTES.TXT_ disk1/NOTES.TX_

# COMB: "COMB", member count (16-bit), then per member a 12-byte name, a 32-bit length
# and the bytes.
perl -e '
    my $out = "COMB" . pack("v", scalar(@ARGV) / 2);
    while (my ($name, $file) = splice(@ARGV, 0, 2)) {
        local $/; open my $in, "<", $file or die; binmode $in; my $data = <$in>;
        $out .= pack("a12 V", $name, length $data) . $data;
    }
    binmode STDOUT; print $out;
' EXTRA1.TXT src/EXTRA1.TXT EXTRA2.TXT work/EXTRA2.TXT_ > disk1/EXTRAS.CMB
rm -rf work
echo "Disk set written to $(pwd)/disk1 and $(pwd)/disk2"
