# Thin wrapper over CMake.  `make play` starts a local game; `make test` runs every test.
BUILD   ?= build
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all build test play clean test-asan

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# A ready demo directory with a sample control file; the game runs there as a local session.
play: build
	mkdir -p $(BUILD)/demo
	test -f $(BUILD)/demo/LNROLL.CTL || cp examples/LNROLL.CTL $(BUILD)/demo/LNROLL.CTL
	cd $(BUILD)/demo && ../lnroll /L

test-asan:
	$(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DLNR_SANITIZE=ON"

clean:
	rm -rf $(BUILD) build-asan
