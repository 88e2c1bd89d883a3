#!/usr/bin/env bash
# Installs the Debian 12 packages that building the fuzzers needs: clang with its sanitizer
# and libFuzzer runtimes, talloc, the UTF-8 and JSON headers.
exec bash "$(dirname "$0")/../install-deps.sh" clang libclang-rt-14-dev make pkg-config libtalloc-dev libutfcpp-dev nlohmann-json3-dev
