# Thin wrapper around CMake: `make run`, `make test`, `make bench`, `make install`, `make package`.
BUILD ?= build
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || sysctl -n hw.ncpu 2>/dev/null || echo 2)

.PHONY: all build run test install package unicode-tables clean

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

# Installs bin/snorkelbun and share/man/man1/snorkelbun.1 under PREFIX (and DESTDIR, if set).
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# Builds the Debian package $(BUILD)/snorkelbun_VERSION_ARCH.deb.
package: build
	cd $(BUILD) && cpack -G DEB

unicode-tables:
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) --target unicode-tables

clean:
	rm -rf $(BUILD)
