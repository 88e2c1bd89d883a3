#!/usr/bin/env bash
# Installs the Debian 12 packages that the armhf cross build and its test run
# need on the build machine: the cross compiler and qemu-user. Quiet and quick
# when both are present. Runs as root, or through sudo otherwise.
set -euo pipefail

packages=(g++-arm-linux-gnueabihf qemu-user)

missing=()
for pkg in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)
    if [[ $status != installed ]]; then
        missing+=("$pkg")
    fi
done
if [[ ${#missing[@]} -eq 0 ]]; then
    exit 0
fi

sudo=()
if [[ $(id -u) -ne 0 ]]; then
    sudo=(sudo)
fi

echo "arm deps: installing ${missing[*]}" >&2
apt_opts=(-q -o Dpkg::Lock::Timeout=300)
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "${apt_opts[@]}" update >/dev/null
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get "${apt_opts[@]}" install -y --no-install-recommends "${missing[@]}" </dev/null
