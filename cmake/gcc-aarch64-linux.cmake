# The decision logic and its unit tests for aarch64 Linux, built by Debian's cross GCC and
# run under qemu-aarch64, so that the logic is checked on the processor it ships for. The
# ARM64 program's own zig build is checked running under arm64 Wine (make arm64-wine-test);
# GCC here spares a clean machine zig's compiling of a second set of runtimes.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# GCC 12 at -O3 warns falsely (-Wrestrict) inside libstdc++'s string copies.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "")

# ctest and gtest's discovery of the test names both run the tests through qemu, with the
# cross toolchain's arm64 libraries for the loader and the C++ runtime.
find_program(VANTLE_QEMU_AARCH64 qemu-aarch64-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VANTLE_QEMU_AARCH64} -L /usr/aarch64-linux-gnu)
