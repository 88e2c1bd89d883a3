#!/usr/bin/env bash
# Builds the armhf root that the cross build compiles against and that the Python tests run
# in under qemu-user:
#
#   tools/arm/sysroot.sh OUT
#
# mmdebstrap takes the packages listed in tools/arm/packages, resolves what they depend on
# and unpacks the lot into OUT (--variant=extract: nothing is configured and no maintainer
# script runs, so no armhf program has to run on the build machine). It reads the machine's
# own apt sources and download settings (proxies and the like) and keeps its apt state
# inside OUT, so the machine's dpkg is left alone.
#
# OUT/.complete records the package list it was made from; a second run with the same list
# does nothing, so callers may run this unconditionally.
set -euo pipefail

if [[ $# -ne 1 ]]; then
    echo "usage: $0 OUT" >&2
    exit 2
fi

wanted="$(dirname "$0")/packages"
mapfile -t packages < <(awk '{ sub(/#.*/, ""); for (i = 1; i <= NF; i++) print $i }' "$wanted")
if [[ ${#packages[@]} -eq 0 ]]; then
    echo "$0: no packages in $wanted" >&2
    exit 1
fi

out=$(realpath -m "$1")
stamp="$out/.complete"
want="${packages[*]}"
if [[ -f $stamp && $(<"$stamp") == "$want" ]]; then
    exit 0
fi

# The machine's source files, as its own apt finds them.
eval "$(apt-config shell sourcelist Dir::Etc::sourcelist/f sourceparts Dir::Etc::sourceparts/d)"
sources=()
for file in "$sourcelist" "$sourceparts"*.list "$sourceparts"*.sources; do
    if [[ -f $file ]] && grep -q '^[^#[:space:]]' "$file"; then
        sources+=("$file")
    fi
done
if [[ ${#sources[@]} -eq 0 ]]; then
    echo "$0: the machine has no apt sources" >&2
    exit 1
fi

rm -rf "$out"
mkdir -p "$(dirname "$out")"
log="$out.log"
acquire=$(mktemp)
trap 'rm -f "$acquire"' EXIT
apt-config dump Acquire >"$acquire"

echo "sysroot: resolving and unpacking ${#packages[@]} armhf packages and what they need" >&2
if ! mmdebstrap --variant=extract --architectures=armhf --format=directory \
    --aptopt="$acquire" \
    --dpkgopt='path-exclude=/usr/share/doc/*' --dpkgopt='path-exclude=/usr/share/man/*' \
    --dpkgopt='path-exclude=/usr/share/locale/*' \
    --include="$(IFS=,; echo "${packages[*]}")" \
    '' "$out" "${sources[@]}" >"$log" 2>&1; then
    cat "$log" >&2
    exit 1
fi
rm -f "$log"

# qemu opens a path inside the root before the same path on the build machine, so the root
# keeps nothing that must be the machine's own: its devices, its name and its resolver.
rm -rf "$out/dev" "$out/etc/hostname" "$out/etc/resolv.conf"

# The packages carry some links as absolute paths (/lib/...), which would point into the
# build machine from inside the root; make each relative so that the linker and qemu both
# stay inside it.
while IFS= read -r -d '' link; do
    target=$(readlink "$link")
    if [[ $target == /* ]]; then
        ln -sfn "$(realpath -m --relative-to="$(dirname "$link")" "$out$target")" "$link"
    fi
done < <(find "$out" -type l -print0)

# Keep the host's loader cache, which lists x86-64 libraries, from being read by the ARM
# loader: qemu looks inside the root first.
mkdir -p "$out/etc"
: >"$out/etc/ld.so.cache"

printf '%s\n' "$want" >"$stamp"
echo "sysroot: ready in $out ($(du -sh "$out" | cut -f1))" >&2
