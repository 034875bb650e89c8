# Thin wrapper over CMake: `make` builds build/kesmir, `make run` starts it,
# `make test` builds and runs every test.
CMAKE ?= cmake
PRESET ?= default
BUILD_DIR ?= build

.PHONY: all build run test clean

all: build

$(BUILD_DIR)/CMakeCache.txt:
	$(CMAKE) --preset $(PRESET)

build: $(BUILD_DIR)/CMakeCache.txt
	$(CMAKE) --build --preset $(PRESET)

run: build
	./$(BUILD_DIR)/kesmir

test: build
	ctest --preset $(PRESET)

clean:
	rm -rf $(BUILD_DIR)
