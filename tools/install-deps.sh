#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing kelta needs, or the
# packages named as arguments. Silent and quick when everything is already
# present; it only refreshes the package lists and installs when something is
# missing. Runs as root, or through sudo otherwise.
set -euo pipefail

packages=(
    g++ cmake ninja-build make pkg-config
    python3-dev libtalloc-dev python3-talloc python3-talloc-dev
    libutfcpp-dev python3-pytest clang-format clang-tidy
    googletest libgtest-dev nlohmann-json3-dev
)
if [[ $# -gt 0 ]]; then
    packages=("$@")
fi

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

echo "install-deps: installing ${missing[*]}" >&2
apt_opts=(-q -o Dpkg::Lock::Timeout=300)
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "${apt_opts[@]}" update >/dev/null
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get "${apt_opts[@]}" install -y --no-install-recommends "${missing[@]}" </dev/null
