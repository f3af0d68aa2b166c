# The decision logic and its unit tests for aarch64 Linux, built by the same zig as the
# ARM64 Windows program and run under qemu-aarch64, so that the logic is checked on the
# processor it ships for. musl, linked statically, lets qemu run them without an arm64
# system around them.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(VANTLE_ZIG_HOME ${CMAKE_CURRENT_LIST_DIR}/../build/cache/zig-0.11.0 CACHE PATH "The pinned zig, as tools/install-zig lays it out")
if(NOT EXISTS ${VANTLE_ZIG_HOME}/.complete)
    execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/../tools/install-zig RESULT_VARIABLE _vantle_zig_result)
    if(NOT _vantle_zig_result EQUAL 0 OR NOT EXISTS ${VANTLE_ZIG_HOME}/.complete)
        message(FATAL_ERROR "zig is not in ${VANTLE_ZIG_HOME}: tools/install-zig failed (see above)")
    endif()
endif()
set(CMAKE_C_COMPILER ${VANTLE_ZIG_HOME}/bin/aarch64-linux-musl-cc)
set(CMAKE_CXX_COMPILER ${VANTLE_ZIG_HOME}/bin/aarch64-linux-musl-c++)
set(CMAKE_AR ${VANTLE_ZIG_HOME}/bin/zig-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${VANTLE_ZIG_HOME}/bin/zig-ranlib CACHE FILEPATH "")
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# ctest and gtest's discovery of the test names both run the tests through qemu.
find_program(VANTLE_QEMU_AARCH64 qemu-aarch64-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VANTLE_QEMU_AARCH64})
