#!/usr/bin/env bash
# Installs the Debian 12 packages that the armhf cross build and its test run need on the
# build machine: the cross compiler, qemu-user, and mmdebstrap, which makes the armhf root.
exec bash "$(dirname "$0")/../install-deps.sh" g++-arm-linux-gnueabihf qemu-user mmdebstrap
