# The front door. Each target installs what is missing first.
.PHONY: format deps exe arm64 arm64-test native-arm64-test arm64-wine-test run test native-test windows-test clang-test lint fuzz-build fuzz fuzz-test dist dist-test bench docs clean

deps:
	@tools/install-deps

exe: deps
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows --target Vantle
	@echo "built build/windows/Vantle.exe"

# The same program for Windows on ARM64, from zig (tools/install-zig brings the pinned
# version into build/cache once); cmake/zig-aarch64-windows.cmake says how it differs.
arm64: deps
	@tools/install-deps llvm-14 clang
	@cmake --preset arm64 >/dev/null
	@cmake --build --preset arm64 --target Vantle
	@echo "built build/arm64/Vantle.exe"

# The ARM64 file's headers, imports, resources and code, against the x64 build's.
arm64-test: arm64 exe native-arm64-test
	@cd tests/arm64 && python3 -m unittest -v test_static

# The decision logic's unit tests built by Debian's cross GCC for aarch64 Linux, under qemu.
native-arm64-test: deps
	@tools/install-deps qemu-user-static g++-aarch64-linux-gnu
	@# A folder configured by an earlier toolchain (zig built these once) is made afresh.
	@grep -qs 'gcc-aarch64-linux.cmake' build/native-arm64/CMakeFiles/*/CMakeSystem.cmake || rm -rf build/native-arm64
	@cmake --preset native-arm64 >/dev/null
	@cmake --build --preset native-arm64
	@ctest --preset native-arm64

# The ARM64 program under Debian's arm64 Wine in qemu (fetched into build/cache once), beside
# ARM64 builds of the end-to-end tests' fixtures: its --help box, its tray icon, and
# Windows+S bringing up the stand-in palette.
arm64-wine-test: arm64
	@cmake --build --preset arm64 --target fixture_tray_refuser fixture_palette fixture_probe fixture_poke box_text
	@tools/arm64-wine-session bash -c 'cd tests/arm64 && python3 -m unittest -v test_wine'

run: exe
	@tools/wine-session --use-display tools/run-vantle build/windows/Vantle.exe

native-test: deps
	@cmake --preset native >/dev/null
	@cmake --build --preset native
	@ctest --preset native

windows-test: deps
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows
	@tools/wine-session ctest --preset windows

# The same program from a second compiler, clang with lld, warnings as errors: it must
# start, show its icon and end from its menu under Wine.
clang-test: deps
	@tools/install-deps clang lld
	@cmake --preset windows-clang >/dev/null
	@cmake --build --preset windows-clang
	@tools/wine-session bash -c 'cd tests/e2e && VANTLE_BUILD_DIR=$(CURDIR)/build/windows-clang python3 -m unittest -v \
		test_shell.TrayAndMenu.test_icon_appears_and_the_program_shows_no_window \
		test_shell.TrayAndMenu.test_exit_from_the_menu_ends_with_code_0_and_removes_the_icon'

# The sources make lint and make format look at: the program, the library, the tests,
# the fuzz targets and the benchmarks.
FORMATTED = $(shell git ls-files 'app/*.cpp' 'app/*.h' 'lib/*.cpp' 'lib/*.h' 'tests/*.cpp' 'tests/*.h' \
                    'fuzz/*.cpp' 'fuzz/*.h' 'bench/*.cpp' 'bench/*.h' 'cmake/*.cpp')

# clang-tidy over the program's own code (app/, lib/) against the Windows target's headers,
# with the checks .clang-tidy lists and why; the includes against the layers
# (tools/check-layers); and every source against .clang-format. Any finding fails.
lint: deps
	@tools/install-deps clang lld clang-tidy clang-format
	@tools/check-layers
	@clang-format --dry-run -Werror $(FORMATTED)
	@cmake --preset windows-clang >/dev/null
	@ls app/*.cpp app/*/*.cpp lib/*/*.cpp | xargs -P2 -n4 clang-tidy -p build/windows-clang --quiet 2>/dev/null
	@echo "lint: no findings"

# Formats every source in place with .clang-format.
format:
	@tools/install-deps clang-format
	@clang-format -i $(FORMATTED)

# The fuzz targets (fuzz/), clang's libFuzzer with AddressSanitizer and UBSan, each for
# FUZZ_SECONDS; fuzz-test runs each briefly, for make test. Any finding fails.
FUZZ_SECONDS ?= 60
FUZZ_TEST_SECONDS ?= 15

fuzz-build: deps
	@tools/install-deps clang libclang-rt-14-dev
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz

fuzz: fuzz-build
	@tools/run-fuzz $(FUZZ_SECONDS)

fuzz-test: fuzz-build
	@tools/run-fuzz $(FUZZ_TEST_SECONDS)

test: native-test windows-test clang-test lint fuzz-test dist-test arm64-test arm64-wine-test

dist: exe arm64
	@tools/install-deps wixl msitools osslsigncode
	@python3 tools/dist.py

dist-test: dist
	@tools/install-deps openssl
	@cmake --build --preset windows --target fixtures
	@tools/wine-session bash -c 'cd tests/dist && python3 -m unittest -v test_dist'

bench: deps arm64
	@tools/install-deps libbenchmark-dev
	@cmake --preset bench >/dev/null
	@cmake --build --preset bench --target decision_bench
	@cmake --preset bench-windows >/dev/null
	@cmake --build --preset bench-windows --target Vantle VantleEnglishOnly VantleWithoutIcon VantleWithoutLogonItem VantleFloor VantlePassThroughHook VantleChordFloor VantleKeyTimer fixtures
	@cmake --preset bench-windows-clang >/dev/null
	@cmake --build --preset bench-windows-clang --target Vantle VantleEnglishOnly VantleWithoutIcon VantleFloor
	@tools/wine-session python3 bench/measure.py

docs: exe
	@tools/install-deps imagemagick
	@cmake --build --preset windows --target fixture_poke
	@tools/wine-session tools/make-screenshot docs/tray-menu.png

clean:
	rm -rf build
