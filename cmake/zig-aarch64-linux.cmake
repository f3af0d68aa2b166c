# The decision logic and its unit tests for aarch64 Linux, built by the same zig as the
# ARM64 Windows program and run under qemu-aarch64, so that the logic is checked on the
# processor it ships for. musl, linked statically, lets qemu run them without an arm64
# system around them.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(VANTLE_ZIG_TARGET aarch64-linux-musl)
include(${CMAKE_CURRENT_LIST_DIR}/arm64/Zig.cmake)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# ctest and gtest's discovery of the test names both run the tests through qemu.
find_program(VANTLE_QEMU_AARCH64 qemu-aarch64-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VANTLE_QEMU_AARCH64})
