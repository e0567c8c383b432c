# Thin wrapper around CMake: `make run`, `make test`, `make lint`, `make bench`, `make install`,
# `make package`, `make dist`, `make unicode-tables`, `make cross`, `make fuzz`.
BUILD ?= build
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || sysctl -n hw.ncpu 2>/dev/null || echo 2)
# The makes CMake runs below this one do not announce each folder they enter and leave.
MAKEFLAGS += --no-print-directory

.PHONY: all build run test lint install package dist bench bench-build unicode-tables cross fuzz \
  clean

all: build

# Builds the program quietly, so that `make run` shows the program first: CMake's and the
# compiler's output goes to $(BUILD)/build.log, which is shown only when the build fails.
build:
	@mkdir -p $(BUILD)
	@[ -x $(BUILD)/snorkelbun ] || echo "Building $(BUILD)/snorkelbun..."
	@{ cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) && \
	  cmake --build $(BUILD) --target snorkelbun -j $(JOBS); } >$(BUILD)/build.log 2>&1 || \
	  { cat $(BUILD)/build.log >&2; \
	    echo "Building $(BUILD)/snorkelbun failed (log: $(BUILD)/build.log)" >&2; exit 1; }

run: build
	@$(BUILD)/snorkelbun

test:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DSNORKELBUN_BUILD_TESTS=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The layers of src/ (tools/check_layers.sh), formatting, clang-tidy and cppcheck over the
# program's sources, one check a line; it prints nothing when every check passes. clang-tidy's counts of the warnings it found in headers and
# left out ("N warnings generated.") are dropped from its standard error, the rest kept, and its
# status is its own.
lint:
	@bash tools/check_layers.sh
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@clang-format --dry-run -Werror src/*.cpp src/*/*.hpp src/*/*.cpp tests/*.cpp tests/support/*
	@clang-tidy -p $(BUILD) --quiet src/main.cpp src/*/*.cpp 2>$(BUILD)/clang-tidy.err; \
	  status=$$?; grep -Ev '^[0-9]+ warnings? generated\.$$' $(BUILD)/clang-tidy.err >&2; \
	  exit $$status
	@cppcheck --enable=warning,style,performance,portability --std=c++20 --quiet \
	  --error-exitcode=1 --inline-suppr -I src src

# Installs bin/snorkelbun and share/man/man1/snorkelbun.1 under PREFIX (and DESTDIR, if set).
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# Builds the Debian package $(BUILD)/snorkelbun_VERSION_ARCH.deb; the umask sets the modes of its
# members.
package: build
	cd $(BUILD) && umask 022 && cpack -G DEB

# Writes $(BUILD)/snorkelbun-VERSION.tar.gz, the sources of the commit checked out, by git archive.
dist:
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) --target dist

# The micro-benchmarks and the whole-process comparison; never part of `make test`.
bench-build:
	bench/install_tools.sh library
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DSNORKELBUN_BUILD_BENCHMARKS=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) --target snorkelbun micro_benchmarks -j $(JOBS)

# Besides the program, `make bench` times two other builds of it: fully static, and without the
# hardening flags (the compiler's own defaults, PIE on Debian, still apply). It rewrites the plot
# doc/bench-scaling.svg that README shows.
bench: bench-build
	cmake -S . -B $(BUILD)-static -DCMAKE_BUILD_TYPE=Release -DSNORKELBUN_STATIC=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD)-static --target snorkelbun -j $(JOBS)
	cmake -S . -B $(BUILD)-unhardened -DCMAKE_BUILD_TYPE=Release -DSNORKELBUN_HARDENING=OFF \
	  $(CMAKE_FLAGS)
	cmake --build $(BUILD)-unhardened --target snorkelbun -j $(JOBS)
	$(BUILD)/bench/micro_benchmarks
	bench/compare.sh $(BUILD)/snorkelbun fully-static=$(BUILD)-static/snorkelbun \
	  unhardened=$(BUILD)-unhardened/snorkelbun

unicode-tables:
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) --target unicode-tables

clean:
	rm -rf $(BUILD)

# Builds for macOS (x86-64, arm64) and for Linux on aarch64 and s390x, the Linux ones run under
# qemu-user: tools/cross.sh, in $(CROSS_BUILD)/.
CROSS_BUILD ?= $(BUILD)-cross
cross:
	JOBS=$(JOBS) bash tools/cross.sh $(CROSS_BUILD)

# Fuzzes each libFuzzer target for FUZZ_SECONDS from its seed corpus, built with clang in
# $(FUZZ_BUILD)/.
FUZZ_SECONDS ?= 60
FUZZ_BUILD ?= $(BUILD)-fuzz
fuzz:
	JOBS=$(JOBS) bash fuzz/run $(FUZZ_SECONDS) $(FUZZ_BUILD)
