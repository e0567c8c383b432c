# Thin wrapper around CMake: `make run`, `make test`, `make lint`, `make bench`, `make install`,
# `make install-strip`, `make uninstall`, `make package`, `make dist`, `make bench-readme`,
# `make unicode-tables`, `make cross`, `make windows`, `make fuzz`, `make clean`; `make help`
# lists them, each with the line that follows its `##`.
BUILD ?= build
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || sysctl -n hw.ncpu 2>/dev/null || echo 2)
# The makes CMake runs below this one do not announce each folder they enter and leave.
MAKEFLAGS += --no-print-directory
# $(call configure,FOLDER,OPTIONS): configures a Release build in FOLDER with OPTIONS, then
# CMAKE_FLAGS, which can override them. The program is linked fully statically, for the fastest
# start, where the toolchain can; the package is not (PACKAGE_BUILD, below).
configure = cmake -S . -B $(1) -DCMAKE_BUILD_TYPE=Release -DSNORKELBUN_STATIC=ON $(2) $(CMAKE_FLAGS)

.PHONY: all build run test lint install install-strip uninstall package package-build dist bench \
  bench-build bench-readme unicode-tables cross windows fuzz clean help

all: build  ## the same as build, the default

# Builds the program quietly, so that `make run` shows the program first: CMake's and the
# compiler's output goes to $(BUILD)/build.log, which is shown only when the build fails.
build:  ## builds the program quietly, its log shown if it fails
	@mkdir -p $(BUILD)
	@[ -x $(BUILD)/snorkelbun ] || echo "Building $(BUILD)/snorkelbun..."
	@{ $(call configure,$(BUILD)) && \
	  cmake --build $(BUILD) --target snorkelbun -j $(JOBS); } >$(BUILD)/build.log 2>&1 || \
	  { cat $(BUILD)/build.log >&2; \
	    echo "Building $(BUILD)/snorkelbun failed (log: $(BUILD)/build.log)" >&2; exit 1; }

run: build  ## builds the program and plays the dialogue
	@$(BUILD)/snorkelbun

test:  ## builds the program and every test, and runs them
	$(call configure,$(BUILD),-DSNORKELBUN_BUILD_TESTS=ON)
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The layers of src/ (tools/check_layers.sh), then the formatting of every C++ file (the
# program's, the tests', the fuzzers' and the benchmarks'), clang-tidy and cppcheck over the
# program's sources and the fuzzers', shellcheck over every shell script and mandoc's lint of
# the manual page, one check a line; it prints nothing when every check passes. The benchmarks
# need Google Benchmark, which a lint build does not look for, so clang-tidy leaves them out;
# the fuzzers' reference readings are plain loops on purpose, so cppcheck's advice to write them
# as standard algorithms is left out there. clang-tidy's counts of the warnings it found in
# headers and left out ("N warnings generated.") are dropped from its standard error, the rest
# kept, and its status is its own. The Windows files (*_windows.cpp) need Windows' headers, so
# the Windows stage (tools/windows.sh) runs clang-tidy over them with its own build's commands.
CPPCHECK = cppcheck --enable=warning,style,performance,portability --std=c++20 --quiet \
  --error-exitcode=1 --inline-suppr -I src
lint:  ## lints the sources, the scripts and the manual page
	@bash tools/check_layers.sh
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@clang-format --dry-run -Werror src/*.cpp src/*/*.hpp src/*/*.cpp tests/*.cpp tests/support/* \
	  fuzz/*.cpp fuzz/*.hpp bench/*.cpp bench/*.hpp
	@clang-tidy -p $(BUILD) --quiet src/main.cpp $(filter-out %_windows.cpp,$(wildcard src/*/*.cpp)) \
	  fuzz/*.cpp 2>$(BUILD)/clang-tidy.err; \
	  status=$$?; grep -Ev '^[0-9]+ warnings? generated\.$$' $(BUILD)/clang-tidy.err >&2; \
	  exit $$status
	@$(CPPCHECK) src
	@$(CPPCHECK) --suppress=useStlAlgorithm fuzz
	@shellcheck --severity=warning .ci/run fuzz/run bench/*.sh tools/*.sh tests/*.sh
	@mandoc -Tlint -W style $(BUILD)/doc/snorkelbun.1

# Installs bin/snorkelbun and share/man/man1/snorkelbun.1.gz under PREFIX (and DESTDIR, if set);
# install-strip installs the program stripped, as the package has it. CMake lists what it
# installed in $(BUILD)/install_manifest.txt (without DESTDIR), which uninstall removes, under
# the same DESTDIR.
install: build  ## installs the program and its manual page under PREFIX
	cmake --install $(BUILD) --prefix $(PREFIX)

install-strip: build  ## the same, the program stripped as the package has it
	cmake --install $(BUILD) --prefix $(PREFIX) --strip

uninstall:  ## removes what the last install put in place
	@[ -f $(BUILD)/install_manifest.txt ] || \
	  { echo "No $(BUILD)/install_manifest.txt: nothing installed from $(BUILD)" >&2; exit 1; }
	@while IFS= read -r file || [ -n "$$file" ]; do \
	  file="$(DESTDIR)$$file"; \
	  if [ -e "$$file" ] || [ -L "$$file" ]; then echo "Removing $$file" && rm -f "$$file"; fi; \
	done <$(BUILD)/install_manifest.txt
	rm -f $(BUILD)/install_manifest.txt

# Builds the Debian package $(PACKAGE_BUILD)/snorkelbun_VERSION_ARCH.deb from a build of its own,
# in which the C library is shared, as Debian's policy asks; the umask sets the modes of its
# members.
PACKAGE_BUILD ?= $(BUILD)-package
package: package-build  ## builds the Debian package, in build-package/
	cd $(PACKAGE_BUILD) && umask 022 && cpack -G DEB

package-build:  ## builds the package's program, the C library shared
	$(call configure,$(PACKAGE_BUILD),-DSNORKELBUN_STATIC=OFF)
	cmake --build $(PACKAGE_BUILD) --target snorkelbun -j $(JOBS)

# Writes $(BUILD)/snorkelbun-VERSION.tar.gz, the sources of the commit checked out, by git archive.
dist:  ## writes the sources of the commit checked out as a tarball
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) --target dist

# The micro-benchmarks and the whole-process comparison; never part of `make test`. bench-build
# also checks that every patch of bench/without/ still applies to the work tree, so that one gone
# stale fails (bench/without/README says how to refresh it).
bench-build:  ## builds the micro-benchmarks, checks that the patches apply
	bench/install_tools.sh library
	bash bench/without.sh check
	$(call configure,$(BUILD),-DSNORKELBUN_BUILD_BENCHMARKS=ON)
	cmake --build $(BUILD) --target snorkelbun micro_benchmarks -j $(JOBS)

# Besides the program, `make bench` times other builds of it: one without the hardening flags
# (the compiler's own defaults, PIE on Debian, still apply), and for each piece of the program
# that exists only for speed, the program without it: the sources with bench/without/PIECE.patch
# applied, in $(BUILD)-without/PIECE/ (bench/without.sh). Its tables go to standard output and to
# $(BUILD)/bench/compare.md, its plot to $(BUILD)/bench/bench-scaling.svg; the work tree is left
# as it was. `make bench-readme` runs the same and then puts that plot and those tables into
# README (doc/bench-scaling.svg and README's tables of Performance).
BENCH_OUT = $(BUILD)/bench
bench: bench-build  ## runs the micro-benchmarks and the whole-process comparison
	$(call configure,$(BUILD)-unhardened,-DSNORKELBUN_HARDENING=OFF)
	cmake --build $(BUILD)-unhardened --target snorkelbun -j $(JOBS)
	@mkdir -p $(BENCH_OUT)
	JOBS=$(JOBS) CMAKE_FLAGS="$(CMAKE_FLAGS)" bash bench/without.sh build $(BUILD) \
	  >$(BENCH_OUT)/without.txt
	$(BUILD)/bench/micro_benchmarks
	PLOT=$(BENCH_OUT)/bench-scaling.svg bench/compare.sh $(BUILD)/snorkelbun \
	  unhardened=$(BUILD)-unhardened/snorkelbun $$(cat $(BENCH_OUT)/without.txt) \
	  >$(BENCH_OUT)/compare.md
	@cat $(BENCH_OUT)/compare.md

bench-readme: bench  ## runs bench and puts its plot and tables into README
	cp $(BENCH_OUT)/bench-scaling.svg doc/bench-scaling.svg
	bash bench/readme_tables.sh $(BENCH_OUT)/compare.md README.md

unicode-tables:  ## regenerates the Unicode tables from the Unicode data
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) --target unicode-tables

# Every folder the targets here build into.
clean:  ## removes every build folder these targets build into
	rm -rf $(BUILD) $(PACKAGE_BUILD) $(BUILD)-unhardened $(BUILD)-without $(CROSS_BUILD) \
	  $(WINDOWS_BUILD) $(FUZZ_BUILD)

# Builds for macOS (x86-64, arm64) and for Linux on aarch64 and s390x, the Linux ones run under
# qemu-user: tools/cross.sh, in $(CROSS_BUILD)/.
CROSS_BUILD ?= $(BUILD)-cross
cross:  ## builds for macOS, aarch64 and s390x; runs the Linux suites
	JOBS=$(JOBS) bash tools/cross.sh $(CROSS_BUILD)

# Builds snorkelbun.exe and the unit tests for Windows (x86-64) with mingw-w64, runs the unit
# tests under Wine, and the end-to-end tests against snorkelbun.exe through Wine:
# tools/windows.sh, in $(WINDOWS_BUILD)/.
WINDOWS_BUILD ?= $(BUILD)-windows
windows:  ## builds for Windows; runs the unit and end-to-end tests under Wine
	JOBS=$(JOBS) bash tools/windows.sh $(WINDOWS_BUILD)

# Fuzzes each libFuzzer target for FUZZ_SECONDS from its seed corpus, built with clang in
# $(FUZZ_BUILD)/: one line a target, the whole log in $(FUZZ_BUILD)/fuzz/TARGET.log.
FUZZ_SECONDS ?= 60
FUZZ_BUILD ?= $(BUILD)-fuzz
fuzz:  ## fuzzes each target for FUZZ_SECONDS from its seed corpus
	JOBS=$(JOBS) bash fuzz/run $(FUZZ_SECONDS) $(FUZZ_BUILD)

help:  ## lists these targets, each with one line
	@awk -F ':.*## ' '/^[a-z][a-z-]*:.*## / { printf "make %-15s %s\n", $$1, $$2 }' \
	  $(firstword $(MAKEFILE_LIST))
