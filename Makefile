# Thin wrapper around CMake: `make run`, `make test`, `make bench`.
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || sysctl -n hw.ncpu 2>/dev/null || echo 2)

.PHONY: all build run test unicode-tables clean

all: build

build:
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) --target snorkelbun -j $(JOBS)

run: build
	@./$(BUILD)/snorkelbun

test:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DSNORKELBUN_BUILD_TESTS=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

unicode-tables:
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) --target unicode-tables

clean:
	rm -rf $(BUILD)

# Fuzzes each libFuzzer target for FUZZ_SECONDS from its seed corpus (needs clang and libFuzzer).
FUZZ_SECONDS ?= 60
.PHONY: fuzz
fuzz:
	bash fuzz/run $(FUZZ_SECONDS) build-fuzz
