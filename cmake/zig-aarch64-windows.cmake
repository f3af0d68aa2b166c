# Cross-compiling for Windows on ARM64 with zig (clang, libc++ and mingw-w64 for
# aarch64-windows-gnu), installed into the build cache by tools/install-zig. Debian has no
# ARM64 mingw-w64 runtime, which zig builds from its own sources.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ARM64)

set(VANTLE_ZIG_HOME ${CMAKE_CURRENT_LIST_DIR}/../build/cache/zig-0.11.0 CACHE PATH "The pinned zig, as tools/install-zig lays it out")
if(NOT EXISTS ${VANTLE_ZIG_HOME}/.complete)
    execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/../tools/install-zig RESULT_VARIABLE _vantle_zig_result)
    if(NOT _vantle_zig_result EQUAL 0 OR NOT EXISTS ${VANTLE_ZIG_HOME}/.complete)
        message(FATAL_ERROR "zig is not in ${VANTLE_ZIG_HOME}: tools/install-zig failed (see above)")
    endif()
endif()
set(CMAKE_C_COMPILER ${VANTLE_ZIG_HOME}/bin/aarch64-windows-gnu-cc)
set(CMAKE_CXX_COMPILER ${VANTLE_ZIG_HOME}/bin/aarch64-windows-gnu-c++)
set(CMAKE_AR ${VANTLE_ZIG_HOME}/bin/zig-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${VANTLE_ZIG_HOME}/bin/zig-ranlib CACHE FILEPATH "")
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
