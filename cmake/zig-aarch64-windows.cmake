# Cross-compiling for Windows on ARM64 with zig (clang, libc++ and mingw-w64 for
# aarch64-windows-gnu), installed into the build cache by tools/install-zig. Debian has no
# ARM64 mingw-w64 runtime, which zig builds from its own sources.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ARM64)

set(VANTLE_ZIG_TARGET aarch64-windows-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/arm64/Zig.cmake)
# zig has no resource compiler; LLVM's windres reads the same scripts and writes ARM64
# resource objects. Its preprocessor, the host's clang, is given zig's Windows headers.
set(CMAKE_RC_COMPILER llvm-windres-14)
set(CMAKE_RC_FLAGS_INIT "--target=aarch64-w64-mingw32 -I ${VANTLE_ZIG_HOME}/lib/libc/include/any-windows-any")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# The rest of the differences from GCC's mingw-w64 need targets, made once the project
# has begun.
set(CMAKE_PROJECT_Vantle_INCLUDE ${CMAKE_CURRENT_LIST_DIR}/arm64/ZigWindowsProject.cmake)
