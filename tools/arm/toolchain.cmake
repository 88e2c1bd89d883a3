# Cross build for 32-bit ARM (armhf) against the root made by
# tools/arm/sysroot.sh. The compiler and the C and C++ runtimes it links are
# Debian's g++-arm-linux-gnueabihf; only Python, talloc and the header-only
# libraries come from the root.
#
#   cmake -S . -B build-arm -DCMAKE_TOOLCHAIN_FILE=tools/arm/toolchain.cmake
#
# The root is build-arm/sysroot of this tree unless KELTA_ARM_SYSROOT is set
# in the environment. An environment variable rather than a cache entry,
# because CMake reads this file again for each try_compile project, which
# sees none of the cache.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)

set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)

if(DEFINED ENV{KELTA_ARM_SYSROOT})
    set(KELTA_ARM_SYSROOT "$ENV{KELTA_ARM_SYSROOT}")
else()
    get_filename_component(KELTA_ARM_SYSROOT "${CMAKE_CURRENT_LIST_DIR}/../../build-arm/sysroot" ABSOLUTE)
endif()
if(NOT EXISTS "${KELTA_ARM_SYSROOT}/usr/bin/python3.11")
    message(FATAL_ERROR "no armhf root at ${KELTA_ARM_SYSROOT}: run tools/arm/sysroot.sh first")
endif()

# Libraries, headers and packages are searched in the root only; programs on
# the build machine.
set(CMAKE_FIND_ROOT_PATH "${KELTA_ARM_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Headers that the build machine would find in /usr/include without being
# told (utfcpp's <utf8.h>, Python's per-architecture pyconfig.h). The root
# holds the C library's headers too, which its -dev packages depend on, so it
# is searched after the compiler's own directories (-idirafter): the C library
# compiled against is the one the compiler links. Like them it draws no
# warnings.
set(CMAKE_C_FLAGS_INIT "-idirafter ${KELTA_ARM_SYSROOT}/usr/include")
set(CMAKE_CXX_FLAGS_INIT "-idirafter ${KELTA_ARM_SYSROOT}/usr/include")

# pkg-config reads the root's .pc files only and prefixes the paths they give.
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${KELTA_ARM_SYSROOT}")
set(ENV{PKG_CONFIG_LIBDIR}
    "${KELTA_ARM_SYSROOT}/usr/lib/arm-linux-gnueabihf/pkgconfig:${KELTA_ARM_SYSROOT}/usr/share/pkgconfig")
unset(ENV{PKG_CONFIG_PATH})

# The interpreter the tests run is the root's, under qemu. Configuring asks it
# for the extension suffix (.cpython-311-arm-linux-gnueabihf.so), so that it is
# the target's rather than the build machine's.
# FindPython, when cross-compiling, asks no interpreter (so Python3_SOABI stays
# empty) and would take the first pythonX.Y-config on PATH, the build
# machine's; naming the headers and library outright stops that search.
get_filename_component(_kelta_arm_python "${CMAKE_CURRENT_LIST_DIR}/python" ABSOLUTE)
# Forced, so that a -DPython3_EXECUTABLE meant for the native build (the
# Makefile's own CMAKE_ARGS carry one) cannot hand it the x86-64 suffix.
set(Python3_EXECUTABLE "${_kelta_arm_python}" CACHE FILEPATH "armhf Python 3.11 under qemu-user" FORCE)
set(Python3_INCLUDE_DIR "${KELTA_ARM_SYSROOT}/usr/include/python3.11" CACHE PATH "armhf Python headers")
set(Python3_LIBRARY "${KELTA_ARM_SYSROOT}/usr/lib/arm-linux-gnueabihf/libpython3.11.so" CACHE FILEPATH
    "armhf libpython; extension modules do not link it")
