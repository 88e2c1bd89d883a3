# make                build the importable package into build/python (no dependency check)
# make test           install missing packages, build, run the unit and Python tests
# make sanitize       the same tests against an ASan/UBSan build in build-san/
# make format-check   fail if any C++ source is not clang-format clean
# make format         reformat the C++ sources in place
# make install        install below PREFIX (default /usr/local), where Debian's interpreter
#                     finds it; honours DESTDIR
# make clean
# (more targets below: demo, test-arm, tidy, install-check, bench, fuzz)

PYTHON  := /usr/bin/python3
DEFAULT_PREFIX := /usr/local
PREFIX  ?= $(DEFAULT_PREFIX)
BUILD   := build
SANBLD  := build-san
CXXDIRS := rows librpc host tests bench fuzz

ifeq ($(CI),true)
WERROR := ON
else
WERROR ?= OFF
endif

CMAKE_ARGS := -G Ninja -DPython3_EXECUTABLE=$(PYTHON) -DKELTA_WERROR=$(WERROR)

# The CPUs this process may use: nproc counts those of the affinity mask, which may be
# fewer than the machine has.
CPUS := $(shell nproc)

# The C++ unit tests of a build folder, each case a test of its own.
run_ctest = ctest --test-dir $(1) --output-on-failure --no-tests=error --parallel $(CPUS)

# Runs pytest and turns "no tests collected" (exit 5) into an explicit failure.
# KELTA_TEST_SLOWDOWN (tests/pace.py) stretches the tests' time limits where a build runs
# slower than the optimised native one: measured on the random walk, the sanitizer build
# takes 4 times as long and the ARM build under qemu 14 times.
define run_pytest
	@rc=0; $(1) $(PYTHON) -m pytest -q $(2) tests || rc=$$?; \
	if [ $$rc -eq 5 ]; then echo "pytest collected no tests under tests/" >&2; fi; \
	exit $$rc
endef

# The interpreter is not instrumented, so the ASan runtime must come first.
SAN_ENV = LD_PRELOAD="$(shell gcc -print-file-name=libasan.so) $(shell gcc -print-file-name=libstdc++.so)" \
           PYTHONMALLOC=malloc ASAN_OPTIONS=detect_leaks=1 \
           LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp:print_suppressions=0

.PHONY: all build build-san deps test sanitize format-check format install clean

all: build

build:
	cmake -S . -B $(BUILD) $(CMAKE_ARGS) -DCMAKE_BUILD_TYPE=Release -DKELTA_SANITIZE=OFF
	cmake --build $(BUILD)

build-san:
	cmake -S . -B $(SANBLD) $(CMAKE_ARGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELTA_SANITIZE=ON
	cmake --build $(SANBLD)

deps:
	bash tools/install-deps.sh

test: deps
	$(MAKE) --no-print-directory build
	$(call run_ctest,$(BUILD))
	$(call run_pytest,PYTHONPATH=$(BUILD)/python,)

sanitize: deps
	$(MAKE) --no-print-directory build-san
	$(call run_ctest,$(SANBLD))
	$(call run_pytest,PYTHONPATH=$(SANBLD)/python $(SAN_ENV) KELTA_TEST_SLOWDOWN=5,--capture=sys)

# git keeps no empty folders, so only the ones that exist are searched.
CXX_SOURCES = $(shell find $(wildcard $(CXXDIRS)) /dev/null -type f \( -name '*.cpp' -o -name '*.h' \))

format-check:
	@$(if $(CXX_SOURCES),clang-format --dry-run -Werror $(CXX_SOURCES),true)

format:
	@$(if $(CXX_SOURCES),clang-format -i $(CXX_SOURCES),true)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(SANBLD)

# make demo           install missing packages, build, run examples/demo.py against the stand-in
.PHONY: demo
demo:
	bash tools/install-deps.sh
	$(MAKE) --no-print-directory build
	PYTHONPATH=$(BUILD)/python $(PYTHON) examples/demo.py

# ---- 32-bit ARM ------------------------------------------------------------
# make test-arm       cross-build for armhf into build-arm/ and run the same
#                     Python tests under qemu-user. Installs the cross compiler,
#                     qemu-user and mmdebstrap when missing; the armhf root (the
#                     packages of tools/arm/packages and what they depend on) is
#                     downloaded once into build-arm/sysroot.
# There long is 32 bits and char is unsigned, which this build is here to catch.

ARMBLD     := build-arm
ARM_ROOT   := $(CURDIR)/$(ARMBLD)/sysroot
ARM_PYTHON := $(CURDIR)/tools/arm/python

.PHONY: test-arm

test-arm: PYTHON := $(ARM_PYTHON)
test-arm: deps
	@mkdir -p $(ARMBLD) && echo '*' >$(ARMBLD)/.gitignore  # a build folder git never lists
	bash tools/arm/deps.sh
	bash tools/arm/sysroot.sh $(ARM_ROOT)
	KELTA_ARM_SYSROOT=$(ARM_ROOT) cmake -S . -B $(ARMBLD) -G Ninja -DKELTA_WERROR=$(WERROR) \
	    -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/tools/arm/toolchain.cmake -DCMAKE_BUILD_TYPE=Release -DKELTA_SANITIZE=OFF
	cmake --build $(ARMBLD)
	$(call run_pytest,KELTA_ARM_SYSROOT=$(ARM_ROOT) PYTHONPATH=$(ARMBLD)/python KELTA_TEST_SLOWDOWN=15,)

# make tidy           clang-tidy, with the short list of checks in .clang-tidy, over the sources
.PHONY: tidy
tidy: build
	find librpc host -name '*.cpp' | xargs -P $(CPUS) -n 4 clang-tidy -p $(BUILD) --quiet

# make install-check  install with the default PREFIX into a scratch DESTDIR and with a chosen
#                     PREFIX, and import each copy from another folder, with nothing of the
#                     build tree on any path
.PHONY: install-check
install-check: build
	bash tools/install-check.sh $(PYTHON) $(BUILD) $(DEFAULT_PREFIX)

# make bench          install missing packages (valgrind too, which counts the instructions),
#                     build, then print one table of what records and calls cost beside plain
#                     Python doing the same (never fails on a ratio; prints target and verdict)
.PHONY: bench
bench: deps
	bash tools/install-deps.sh valgrind
	$(MAKE) --no-print-directory build
	PYTHONPATH=$(BUILD)/python $(PYTHON) bench/bench.py

# ---- fuzzing ----------------------------------------------------------------
# make fuzz           build the fuzzers (clang, libFuzzer, ASan, UBSan; no Python), replay
#                     fuzz/regressions/, then run each fuzzer for FUZZ_SECONDS (default 30);
#                     FUZZ_JOBS compilers at once (default: the CPUs this process may use)
FUZZ_SECONDS ?= 30
FUZZ_JOBS ?= $(CPUS)

.PHONY: fuzz
fuzz:
	bash tools/fuzz/deps.sh
	$(MAKE) --no-print-directory -f fuzz/Makefile -j$(FUZZ_JOBS) build
	$(MAKE) --no-print-directory -f fuzz/Makefile FUZZ_SECONDS=$(FUZZ_SECONDS) run
