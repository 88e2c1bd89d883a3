#!/usr/bin/env bash
# Builds an armhf root with just enough in it to compile kelta against
# Python 3.11 and talloc and to run the Python tests under qemu-user:
#
#   tools/arm/sysroot.sh OUT
#
# The machine's dpkg is left alone: apt runs with an architecture, status
# file, package lists and cache of its own under OUT.apt, reading only the
# machine's source lists, and the packages are unpacked with `dpkg -x`.
# Nothing is configured and no maintainer script runs. Downloads run as the
# caller rather than as apt's sandbox user, who may not be able to reach OUT.
# Dependencies are not resolved, so the list below is the whole closure that
# the interpreter, pytest and the build need.
#
# OUT/.complete records the package list it was made from; a second run with
# the same list does nothing, so callers may run this unconditionally.
set -euo pipefail

if [[ $# -ne 1 ]]; then
    echo "usage: $0 OUT" >&2
    exit 2
fi

packages=(
    libc6 libgcc-s1 libstdc++6 zlib1g libexpat1 libssl3 libffi8 libbz2-1.0 liblzma5
    python3.11-minimal libpython3.11 libpython3.11-minimal libpython3.11-stdlib libpython3.11-dev
    libtalloc2 libtalloc-dev python3-talloc python3-talloc-dev
    python3-pytest python3-attr python3-iniconfig python3-packaging python3-pluggy python3-py
    libutfcpp-dev
)

out=$(realpath -m "$1")
stamp="$out/.complete"
want="${packages[*]}"
if [[ -f $stamp && $(<"$stamp") == "$want" ]]; then
    exit 0
fi

state="$out.apt"
rm -rf "$out" "$state"
mkdir -p "$state/lists/partial" "$state/archives/partial" "$state/debs"
: >"$state/status"

apt_opts=(
    -q
    -o APT::Architecture=armhf
    -o APT::Architectures=armhf
    -o Dir::State="$state"
    -o Dir::State::Lists="$state/lists"
    -o Dir::State::status="$state/status"
    -o Dir::Cache="$state"
    -o Dir::Cache::archives="$state/archives"
    -o Dir::Etc::sourcelist=/etc/apt/sources.list
    -o Dir::Etc::sourceparts=/etc/apt/sources.list.d
    -o Acquire::Languages=none
    -o Debug::NoLocking=1
    -o APT::Sandbox::User=root
)

echo "sysroot: fetching armhf package lists" >&2
apt-get "${apt_opts[@]}" update >"$state/update.log" 2>&1 || {
    cat "$state/update.log" >&2
    exit 1
}

echo "sysroot: $(du -sh "$state/lists" | cut -f1) of package lists" >&2
echo "sysroot: downloading ${#packages[@]} packages" >&2
(cd "$state/debs" && apt-get "${apt_opts[@]}" download "${packages[@]}") >"$state/download.log" 2>&1 || {
    cat "$state/download.log" >&2
    exit 1
}

echo "sysroot: unpacking $(du -sh "$state/debs" | cut -f1) of packages" >&2
mkdir -p "$out"
for deb in "$state/debs"/*.deb; do
    dpkg -x "$deb" "$out"
done

# The packages carry some links as absolute paths (/lib/...), which would
# point into the build machine from inside the root; make each relative so
# that the linker and qemu both stay inside it.
while IFS= read -r -d '' link; do
    target=$(readlink "$link")
    if [[ $target == /* ]]; then
        ln -sfn "$(realpath -m --relative-to="$(dirname "$link")" "$out$target")" "$link"
    fi
done < <(find "$out" -type l -print0)

# Keep the host's loader cache, which lists x86-64 libraries, from being read
# by the ARM loader: qemu looks inside the root first.
mkdir -p "$out/etc"
: >"$out/etc/ld.so.cache"

# Only the unpacked root is kept; the lists and packages are ~60 MB.
rm -rf "$state"
printf '%s\n' "$want" >"$stamp"
echo "sysroot: ready in $out ($(du -sh "$out" | cut -f1))" >&2
