# Thin wrapper around CMake: `make run`, `make test`, `make bench`.
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || sysctl -n hw.ncpu 2>/dev/null || echo 2)

.PHONY: all build run test bench bench-build unicode-tables clean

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

# The micro-benchmarks and the whole-process comparison; never part of `make test`.
bench-build:
	bench/install_tools.sh library
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DSNORKELBUN_BUILD_BENCHMARKS=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) --target snorkelbun micro_benchmarks -j $(JOBS)

bench: bench-build
	./$(BUILD)/bench/micro_benchmarks
	bench/compare.sh ./$(BUILD)/snorkelbun

unicode-tables:
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) --target unicode-tables

clean:
	rm -rf $(BUILD)
