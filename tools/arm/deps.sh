#!/usr/bin/env bash
# Installs the Debian 12 packages that the armhf cross build and its test run
# need on the build machine: the cross compiler and qemu-user.
exec bash "$(dirname "$0")/../install-deps.sh" g++-arm-linux-gnueabihf qemu-user
