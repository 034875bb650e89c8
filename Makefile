# Thin wrapper over CMake: `make` builds everything into build/, `make run`
# builds only the program and starts it, `make test` sets up the Debian
# packages the tests need, then builds and runs every test.
CMAKE ?= cmake
CTEST ?= ctest
PRESET ?= default
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
# KESMIR_WERROR=ON turns every compiler warning into an error (CI does).
KESMIR_WERROR ?=

# Ninja when it is installed, plain make otherwise: a C++20 compiler, CMake
# and make are all a first build needs.
GENERATOR := $(if $(shell command -v ninja 2>/dev/null),Ninja,Unix Makefiles)
CMAKE_FLAGS := $(if $(KESMIR_WERROR),-DKESMIR_WERROR=$(KESMIR_WERROR))

# The stamp is written only by a configure that succeeded, and holds what it
# was configured with; another generator or other flags configure again.
STAMP := $(BUILD_DIR)/.kesmir-configured
CONFIG := $(strip $(PRESET) $(GENERATOR) $(CMAKE_FLAGS))

.PHONY: all build run test packages package static charset-tables install lint format format-check bench docs clean

all: build

ifneq ($(file < $(STAMP)),$(CONFIG))
.PHONY: $(STAMP)
endif
# A cache left by another generator cannot be configured again, and one left
# by a failed configure (a wrong CXX, say) would keep its fault: either goes,
# so the next make starts clean.
$(STAMP):
	@rm -f $@
	@cache=$(BUILD_DIR)/CMakeCache.txt; \
	if [ -f $$cache ] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=$(GENERATOR)' $$cache; then \
	  echo "make: $(BUILD_DIR) was set up for another generator; configuring it afresh"; \
	  rm -rf $$cache $(BUILD_DIR)/CMakeFiles; \
	fi
	@$(CMAKE) --preset $(PRESET) -B $(BUILD_DIR) -G "$(GENERATOR)" $(CMAKE_FLAGS) || { \
	  rm -rf $(BUILD_DIR)/CMakeCache.txt $(BUILD_DIR)/CMakeFiles; \
	  echo "make: configuring failed (the messages above say why); fix that and run make again" >&2; \
	  exit 1; }
	@printf '%s\n' '$(CONFIG)' >$@

build: $(STAMP)
	$(CMAKE) --build $(BUILD_DIR) --parallel $(JOBS)

run: $(STAMP)
	$(CMAKE) --build $(BUILD_DIR) --parallel $(JOBS) --target kesmir
	./$(BUILD_DIR)/kesmir

# The Debian packages the tests need: installed when that is possible,
# otherwise the exact apt-get line to run. After an install the stamp goes,
# so the build configures again and finds what came.
packages:
	@KESMIR_RECONFIGURE_STAMP=$(STAMP) bash tools/setup-packages.sh

# The build runs in a make of its own, started after the packages are in
# place, so it sees whether the stamp is still there.
test: packages
	@$(MAKE) --no-print-directory build
	$(CTEST) --test-dir $(BUILD_DIR) --output-on-failure --no-tests=error --parallel $(JOBS)

# What make install installs: the program, the library, their pages.
INSTALLED := kesmir kesmir_docs kesmir_static kesmir_shared

# The Debian packages, build-package/package/*.deb: kesmir (the program),
# libkesmir1 (the shared library) and libkesmir-dev (headers, static library,
# CMake and pkg-config files), each with its copyright file and changelog.
# They are configured apart, with /usr as the prefix, so that the library
# goes where Debian keeps it (lib/x86_64-linux-gnu).
PACKAGE_DIR := build-package
package:
	@command -v dpkg-shlibdeps >/dev/null || { \
	  echo "make package: dpkg-shlibdeps not found; install dpkg-dev (bash tools/setup-packages.sh)" >&2; \
	  exit 1; }
	$(CMAKE) --preset package -G "$(GENERATOR)" $(CMAKE_FLAGS)
	$(CMAKE) --build $(PACKAGE_DIR) --parallel $(JOBS) --target $(INSTALLED)
	cd $(PACKAGE_DIR) && cpack -G DEB -B package

# One portable program, build-static/kesmir, to copy to another machine:
# linked wholly static, the C library included. The package stays dynamic,
# as Debian wants.
static:
	$(CMAKE) --preset static -G "$(GENERATOR)"
	$(CMAKE) --build --preset static --parallel $(JOBS) --target kesmir

# The single-byte character sets the program carries, written anew from
# this machine's iconv; the terminal tests hold the committed ones to it.
CHARSET_TABLES := src/terminal/charset_tables.cpp
charset-tables: $(STAMP)
	$(CMAKE) --build $(BUILD_DIR) --parallel $(JOBS) --target kesmir-charset-tables
	./$(BUILD_DIR)/kesmir-charset-tables | clang-format --assume-filename=$(CHARSET_TABLES) \
	  >$(CHARSET_TABLES).new
	mv $(CHARSET_TABLES).new $(CHARSET_TABLES)

install: $(STAMP)
	$(CMAKE) --build $(BUILD_DIR) --parallel $(JOBS) --target $(INSTALLED)
	$(CMAKE) --install $(BUILD_DIR) --prefix $(PREFIX)

# The house style: clang-tidy over the whole tree and the formatter's dry run.
lint: $(STAMP)
	bash tools/lint.sh $(BUILD_DIR)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check:
	bash tools/lint.sh --format-only

# Benchmarks: every program in bench/, each printing its own figures, then
# the goals they hold the program to, gathered in one table. The static
# program is built first: its resident set is one of them.
BENCH_GOALS := build-bench/goals.md
bench: static
	$(CMAKE) --preset bench -G "$(GENERATOR)"
	$(CMAKE) --build --preset bench --parallel $(JOBS)
	@rm -f $(BENCH_GOALS)
	@for b in build-bench/bench/bench_*; do echo "== $$b"; \
	  KESMIR_BENCH_GOALS=$(BENCH_GOALS) $$b || exit 1; done
	@echo "== the goals (also in $(BENCH_GOALS))"; cat $(BENCH_GOALS)

# Pictures of the screens into docs/.
docs: build
	./tools/make-docs.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) build-asan build-fuzz build-bench build-reliability build-no-vterm build-static \
	  $(PACKAGE_DIR)
