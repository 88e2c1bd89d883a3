#!/usr/bin/env bash
# Installs the Debian 12 packages that building the fuzzers needs (clang with its sanitizer
# and libFuzzer runtimes, talloc, the UTF-8 header). Quiet when all are present.
set -euo pipefail

packages=(clang libclang-rt-14-dev make pkg-config libtalloc-dev libutfcpp-dev)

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
echo "fuzz deps: installing ${missing[*]}" >&2
apt_opts=(-q -o Dpkg::Lock::Timeout=300)
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "${apt_opts[@]}" update >/dev/null
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get "${apt_opts[@]}" install -y --no-install-recommends "${missing[@]}" </dev/null
