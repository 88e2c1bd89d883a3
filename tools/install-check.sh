#!/usr/bin/env bash
# Usage: tools/install-check.sh PYTHON BUILD DEFAULT_PREFIX   (from the top of the tree, after make)
#
# Installs the package twice and imports each copy from another folder, with nothing of the
# build tree on any path:
#  - with the default prefix into a scratch DESTDIR: the package must land, below DESTDIR, in
#    a folder that PYTHON itself searches under that prefix, so that a real install imports
#    with no variable set;
#  - below a prefix chosen on the command line, in the same layout.
# Each install must write nothing outside its prefix, and the library must not name the build
# tree as a place to load from.
set -euo pipefail

python=$1
build=$2
default_prefix=$3
tree=$(pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
    echo "install-check: $*" >&2
    exit 1
}

# Everything the last install wrote must lie below the prefix $1 (its list leaves DESTDIR out).
wrote_below() {
    local stray
    stray=$(grep -v "^$1/" "$build/install_manifest.txt" || true)
    [ -z "$stray" ] || fail "installed outside $1: $stray"
}

# Imports both interfaces with PYTHONPATH=$1, from /, and checks the copy came from $1.
imports_from() {
    [ -e "$1/kelta/dcerpc/libkelta.so" ] || fail "no package in $1"
    ! readelf -d "$1/kelta/dcerpc/libkelta.so" | grep -q "PATH.*$tree" || fail "the library names $tree"
    (cd / && PYTHONPATH="$1" "$python" -c '
import sys
import kelta.dcerpc.netlogon as n, kelta.dcerpc.dorvex as d
assert n.__file__.startswith(sys.argv[1] + "/") and d.__file__.startswith(sys.argv[1] + "/"), n.__file__
print("installed package imports from", n.__file__)' "$1")
}

root=$scratch/root
make --no-print-directory install BUILD="$build" DESTDIR="$root" PREFIX="$default_prefix" >/dev/null
wrote_below "$default_prefix"
# The folders the interpreter searches below the default prefix, one of which must hold it.
site=$("$python" -c '
import sys
print("\n".join(p for p in sys.path if p.startswith(sys.argv[1].rstrip("/") + "/")))' "$default_prefix" |
    while read -r dir; do if [ -d "$root$dir/kelta" ]; then echo "$dir"; fi; done)
[ -n "$site" ] || fail "the package is in no folder that $python searches below $default_prefix"
imports_from "$root$site"

chosen=$scratch/chosen
make --no-print-directory install BUILD="$build" PREFIX="$chosen" >/dev/null
wrote_below "$chosen"
imports_from "$chosen${site#"${default_prefix%/}"}"
