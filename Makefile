# Thin wrapper over CMake: `make` builds build/kesmir, `make run` starts it,
# `make test` builds and runs every test.
CMAKE ?= cmake
PRESET ?= default
BUILD_DIR ?= build

.PHONY: all build run test bench docs clean

all: build

$(BUILD_DIR)/CMakeCache.txt:
	$(CMAKE) --preset $(PRESET)

build: $(BUILD_DIR)/CMakeCache.txt
	$(CMAKE) --build --preset $(PRESET)

run: build
	./$(BUILD_DIR)/kesmir

test: build
	ctest --preset $(PRESET)

# Benchmarks: every program in bench/, each printing its own figures.
bench: build
	$(CMAKE) --preset bench
	$(CMAKE) --build --preset bench
	@for b in build-bench/bench/bench_*; do echo "== $$b"; $$b || exit 1; done

# Pictures of the screens into docs/.
docs: build
	./tools/make-docs.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) build-asan build-fuzz build-bench
