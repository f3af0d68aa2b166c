# What zig 0.11's mingw-w64 lacks beside GCC's, for the ARM64 Windows build; read after
# project() through the toolchain file.

# zig ignores -municode and links the ANSI entry of the C runtime, which calls WinMain (or
# main for a console program): an archive of forwarders to the wide entries. A member is
# linked only where its entry is missing.
add_library(vantle_zig_entries STATIC ${CMAKE_CURRENT_LIST_DIR}/WinMain.cpp ${CMAKE_CURRENT_LIST_DIR}/Main.cpp)

# zig ships no taskschd import library, which holds only the Task Scheduler's class and
# interface IDs: they are made from its header. The name takes the place of the library.
add_library(taskschd STATIC ${CMAKE_CURRENT_LIST_DIR}/TaskSchedulerIds.cpp)

link_libraries(vantle_zig_entries)

# zig also ignores -mwindows, which CMake gives a WIN32 executable: the linker is told.
foreach(lang C CXX)
    set(CMAKE_${lang}_CREATE_WIN32_EXE "-Wl,--subsystem,windows")
endforeach()

# zig builds its runtimes once for each way of linking, stripped or not: every program of
# the release builds is stripped as Vantle is, so that the fixtures and the reader of boxes
# that the ARM64 checks run take the same ones rather than a second set.
add_link_options($<$<CONFIG:MinSizeRel,Release>:-s>)
