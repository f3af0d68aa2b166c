# The pinned zig that the ARM64 Windows toolchain compiles with, installed into the build
# cache by tools/install-zig on first use. VANTLE_ZIG_TARGET names the target its compilers
# are for (aarch64-windows-gnu).
get_filename_component(_vantle_source ${CMAKE_CURRENT_LIST_DIR}/../.. ABSOLUTE)
set(VANTLE_ZIG_HOME ${_vantle_source}/build/cache/zig-0.11.0 CACHE PATH "The pinned zig, as tools/install-zig lays it out")
if(NOT EXISTS ${VANTLE_ZIG_HOME}/.complete)
    execute_process(COMMAND ${_vantle_source}/tools/install-zig RESULT_VARIABLE _vantle_zig_result)
    if(NOT _vantle_zig_result EQUAL 0 OR NOT EXISTS ${VANTLE_ZIG_HOME}/.complete)
        message(FATAL_ERROR "zig is not in ${VANTLE_ZIG_HOME}: tools/install-zig failed (see above)")
    endif()
endif()
set(CMAKE_C_COMPILER ${VANTLE_ZIG_HOME}/bin/${VANTLE_ZIG_TARGET}-cc)
set(CMAKE_CXX_COMPILER ${VANTLE_ZIG_HOME}/bin/${VANTLE_ZIG_TARGET}-c++)
set(CMAKE_AR ${VANTLE_ZIG_HOME}/bin/zig-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${VANTLE_ZIG_HOME}/bin/zig-ranlib CACHE FILEPATH "")
