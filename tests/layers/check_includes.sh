#!/bin/sh
# Every #include "folder/..." of the tree against the layers: a folder may include its
# own headers and those of the folders below it, nothing else. The build already fails
# on such an include in a source file; this also catches headers that no library of
# their own layer compiles. Usage: check_includes.sh [SOURCE-DIR]
set -eu
cd "${1:-$(dirname "$0")/../..}"

# folder: the folders its files may include (its own is always allowed).
allowed() {
  case "$1" in
    base) echo "" ;;
    engine) echo "base" ;;
    waves | palette) echo "base engine" ;;
    imagefile) echo "base engine palette" ;;
    program) echo "base engine waves palette imagefile" ;;
    generators) echo "base engine waves palette imagefile program" ;;
    batch) echo "base engine waves palette imagefile program generators" ;;
    desktop) echo "base" ;;
    shell) echo "base engine waves palette imagefile program generators desktop" ;;
    install/core) echo "base" ;;
    install) echo "base install/core desktop" ;;
    *) return 1 ;;
  esac
}

status=0
for folder in base engine waves palette imagefile program generators batch desktop shell install/core install; do
  ok=$(allowed "$folder")
  for file in "$folder"/*.h "$folder"/*.cpp; do
    [ -f "$file" ] || continue
    # The folder named by each quoted include of a tree header ("a/b.h" or "a/b/c.h").
    grep -o '^#include "[a-z_]*/[a-z_/]*[a-z_0-9]*\.h"' "$file" | sed 's/^#include "//; s/"$//' |
      while read -r header; do
        dir=${header%/*}
        [ "$dir" = "$folder" ] && continue
        fine=
        for a in $ok; do [ "$dir" = "$a" ] && fine=1; done
        if [ -z "$fine" ]; then
          echo "$file: includes $header, which is not below $folder"
          echo x >&3
        fi
      done
  done
done 3>&1 1>&2 | grep -q x && status=1
exit $status
