# Thin wrapper over CMake.  `make play` starts a local game; `make test` runs every test.
BUILD   ?= build
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
# Most end-to-end tests wait on the door's own pauses (they use about a fifth of a core while
# they run), so ctest runs three tests per core.
TEST_JOBS ?= $(shell echo $$(( $(JOBS) * 3 )))
# Ninja where it is installed (it keeps both cores busy across targets); make otherwise.
CMAKE_GENERATOR ?= $(if $(shell command -v ninja 2>/dev/null),Ninja,Unix Makefiles)
CMAKE_FLAGS ?=
CTEST_ARGS  ?=

.PHONY: all configure build test play clean test-asan fuzz install package demo-board demo-client docs-images \
        test-arm64 test-armhf package-arm64 package-armhf

all: build

# The one library beyond the compiler's: libsodium (libsodium-dev), installed when missing.
# $(BUILD) is configured again whenever CMAKE_FLAGS or the generator differ from the last time
# (tools/configure.sh), so `make test CMAKE_FLAGS=...` always builds with the flags given.
configure:
	@tools/install-tool.sh /usr/include/sodium.h libsodium-dev
	@tools/configure.sh . $(BUILD) "$(CMAKE_GENERATOR)" -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(TEST_JOBS) $(CTEST_ARGS)

# A ready demo directory with a sample control file; the game runs there as a local session.
play: build
	mkdir -p $(BUILD)/demo
	test -f $(BUILD)/demo/LNROLL.CTL || cp examples/LNROLL.CTL $(BUILD)/demo/LNROLL.CTL
	cd $(BUILD)/demo && ../lnroll /L

# `make install` puts the programs, manual pages, guide and examples under PREFIX (inside
# DESTDIR when that is set, for packagers); `make package` builds a .deb in $(BUILD).
PREFIX  ?= /usr/local
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

package: build
	cd $(BUILD) && cpack -G DEB

# Raspberry Pi builds from a PC: Debian's cross compiler and the target's multiarch libraries,
# the whole suite run under qemu-user through binfmt_misc (tools/cross/setup-arm.sh installs and
# readies what is missing), in build-arm64 or build-armhf.  `make package-arm64` gives
# build-arm64/lnroll_<version>_arm64.deb.
CROSS_BUILD = BUILD=build-$* CMAKE_FLAGS="-DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/tools/cross/$*.cmake $(CMAKE_FLAGS)"
test-arm64 test-armhf: test-%:
	tools/cross/setup-arm.sh $*
	$(MAKE) test $(CROSS_BUILD)

package-arm64 package-armhf: package-%:
	tools/cross/setup-arm.sh $*
	$(MAKE) package $(CROSS_BUILD)

# A tiny local board: `telnet 127.0.0.1 2323` plays the door, one node per connection.
# DEMO_IO=socket hands the caller's socket over with DOOR32.SYS; DEMO_IO=stdio writes DOOR.SYS
# and runs the door on stdin/stdout.
DEMO_PORT ?= 2323
DEMO_IO   ?= socket
demo-board: build
	$(BUILD)/lnr_demo_board --port $(DEMO_PORT) --dir $(BUILD)/demo-board $(if $(filter stdio,$(DEMO_IO)),--stdio,)

# Calls the demo board with a real telnet client (installed by tools/install-tool.sh).
demo-client:
	tools/install-tool.sh telnet telnet
	telnet 127.0.0.1 $(DEMO_PORT)

# The sysop's guide's pictures: scripted runs of both programs, rendered with ansilove, and the
# web page's end-to-end test's screenshots from headless Chromium (both installed from Debian's
# archive by tools/install-tool.sh when missing).
docs-images: build
	tools/install-tool.sh ansilove ansilove
	tools/install-tool.sh chromium chromium
	cmake --build $(BUILD) -j $(JOBS) --target doc_shots tests_e2e
	tools/render-doc-images.sh $(BUILD)

# Every test again under ASan and UBSan.  -O1 so that the door runs the end-to-end tests at a
# fair speed; the test programs' own code stays unoptimised (CMakeLists.txt), which is where
# an optimised sanitizer build spends its time.
test-asan:
	$(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DLNR_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug '-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1' $(CMAKE_FLAGS)"

# Fuzzing (not part of `make test`): every tests/fuzz target built with clang's libFuzzer,
# ASan and UBSan into build-fuzz, each run FUZZ_SECONDS from its seeds, FUZZ_JOBS at a time.
# FUZZ_TARGETS="ansi_screen markup" runs only those.
FUZZ_SECONDS ?= 60
FUZZ_JOBS    ?= $(JOBS)
FUZZ_TARGETS ?=
build-fuzz/CMakeCache.txt:
	tools/need_fuzz_compiler.sh
	tools/install-tool.sh /usr/include/sodium.h libsodium-dev
	CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLNR_FUZZ=ON -DBUILD_TESTING=OFF

fuzz: build-fuzz/CMakeCache.txt
	cmake --build build-fuzz -j $(JOBS) --target fuzz_targets
	tools/run_fuzz.sh build-fuzz $(FUZZ_SECONDS) $(FUZZ_JOBS) $(FUZZ_TARGETS)

# Benchmarks (not part of `make test`): the real door on sockets as a board runs it, alone and
# 50/100/250 nodes at once; the table is printed and written to bench/RESULTS.md.  Takes a while.
# BENCH_ARGS="--quick --nodes 20" for a short run; BENCH_ARGS="--quick --only lines --out /dev/null"
# shows only the start-up over a TCP socket, a Unix socket and a pty side by side.
BENCH_ARGS ?=
.PHONY: bench
bench: build
	$(BUILD)/bench/idle_wait_bench 5
	$(BUILD)/bench/key_wait_idle_bench 5
	$(BUILD)/bench/door_bench --out bench/RESULTS.md $(BENCH_ARGS)

# Windows, cross-built with Debian's mingw-w64 and run under Wine (tools/cross/): lnroll.exe,
# lnrcfg.exe and lnrmon.exe, 64-bit in build-win64 and 32-bit in build-win32.
# `make windows` builds both; `make test-windows` runs each one's unit tests under Wine, then
# the end-to-end tests of the Windows programs (tests/windows, from the Linux build in $(BUILD),
# through lnr_win_board under Wine); `make package-windows` makes
# build-win64/lnroll-<version>-win64.zip and build-win32/lnroll-<version>-win32.zip.
# `make windows-setup` installs the compilers, Wine and GoogleTest's sources (as root, or with
# LNR_ALLOW_SUDO=1); the other targets run it first.  test-windows-portable is the old name of
# test-windows (the Windows build once held only the libraries that need no platform).
WINDOWS_ARCHS ?= win64 win32
WINDOWS_TARGETS = windows test-windows package-windows test-windows-portable
.PHONY: windows-setup $(WINDOWS_TARGETS) $(foreach t,$(WINDOWS_TARGETS),$(addprefix $(t)-,$(WINDOWS_ARCHS)))
windows-setup:
	for a in $(WINDOWS_ARCHS); do tools/cross/setup-windows.sh $$a || exit 1; done

windows: $(addprefix windows-,$(WINDOWS_ARCHS))
$(addprefix windows-,$(WINDOWS_ARCHS)): windows-win%:
	tools/cross/setup-windows.sh win$*
	@tools/configure.sh . build-win$* "$(CMAKE_GENERATOR)" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_TOOLCHAIN_FILE=tools/cross/mingw$*.cmake $(CMAKE_FLAGS)
	tools/cross/wine-run.sh $(CURDIR)/build-win$*/wine --start
	cmake --build build-win$* -j $(JOBS)

# The end-to-end tests of an architecture: WINDOWS_E2E_ARCHS tells tests/windows which builds
# to run (both unless one is named).
test-windows: $(addprefix windows-,$(WINDOWS_ARCHS))
	$(MAKE) $(addprefix windows-unit-,$(WINDOWS_ARCHS))
	$(MAKE) windows-e2e WINDOWS_E2E_ARCHS="$(WINDOWS_ARCHS)"
$(addprefix test-windows-,$(WINDOWS_ARCHS)): test-windows-win%: windows-win%
	$(MAKE) windows-unit-win$*
	$(MAKE) windows-e2e WINDOWS_E2E_ARCHS=win$*
.PHONY: windows-e2e $(addprefix windows-unit-,$(WINDOWS_ARCHS))
$(addprefix windows-unit-,$(WINDOWS_ARCHS)): windows-unit-win%:
	cd build-win$* && ctest --output-on-failure -j $(JOBS) $(CTEST_ARGS)
windows-e2e: configure
	cmake --build $(BUILD) -j $(JOBS) --target tests_windows
	cd $(BUILD) && LNR_WINDOWS_ARCHS="$(WINDOWS_E2E_ARCHS)" ctest --output-on-failure -j $(JOBS) -L windows $(CTEST_ARGS)

test-windows-portable: test-windows
$(addprefix test-windows-portable-,$(WINDOWS_ARCHS)): test-windows-portable-win%: test-windows-win%

# The zips need groff and col for the manual pages as text.
package-windows: $(addprefix package-windows-,$(WINDOWS_ARCHS))
$(addprefix package-windows-,$(WINDOWS_ARCHS)): package-windows-win%: windows-win%
	tools/install-tool.sh groff groff-base
	tools/install-tool.sh col bsdextrautils
	cmake --build build-win$* -j $(JOBS) --target windows_text
	rm -f build-win$*/lnroll-*-win$*.zip
	cd build-win$* && cpack -G ZIP
	cmake -DZIP="$$(ls build-win$*/lnroll-*-win$*.zip)" -DCONTENTS=build-win$*/windows_zip_contents.txt \
	  -DARCH=win$* -DSCRATCH=build-win$*/zip_check -P tests/install/check_windows_zip.cmake

# The house style (.clang-format) over every C++ source in git: `make format` applies it and
# `make format-check` fails on a file that differs.  Debian's clang-format (14), installed by
# tools/install-tool.sh when missing; other versions may place a few things otherwise.
CLANG_FORMAT ?= clang-format
FORMAT_FILES  = $(shell git ls-files '*.cpp' '*.h' 2>/dev/null)
.PHONY: format format-check
format:
	tools/install-tool.sh $(CLANG_FORMAT) clang-format
	$(CLANG_FORMAT) -i $(FORMAT_FILES)

format-check:
	@CLANG_FORMAT=$(CLANG_FORMAT) sh tests/install/check_format.sh .

clean:
	rm -rf $(BUILD) build-asan build-fuzz build-win64 build-win32 build-arm64 build-armhf
