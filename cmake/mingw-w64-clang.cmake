# Cross-compiling for 64-bit Windows with Debian's clang and lld, against the same
# mingw-w64 headers and libraries as the GCC build. clang finds mingw-w64's own headers
# by itself, but not the C++ headers and runtime of the mingw-w64 GCC (posix threads),
# whose folder it does not recognise: they are named here.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET x86_64-w64-mingw32)
set(CMAKE_CXX_COMPILER_TARGET x86_64-w64-mingw32)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

set(VANTLE_MINGW_GCC_DIR /usr/lib/gcc/x86_64-w64-mingw32/12-posix CACHE PATH "The mingw-w64 GCC's own folder")
set(CMAKE_CXX_FLAGS_INIT "-isystem ${VANTLE_MINGW_GCC_DIR}/include/c++ \
-isystem ${VANTLE_MINGW_GCC_DIR}/include/c++/x86_64-w64-mingw32 -isystem ${VANTLE_MINGW_GCC_DIR}/include/c++/backward")
# No DLL beyond the system's: the C++ runtime and threads are linked in, as with GCC. The
# exception runtime of the posix-thread GCC needs winpthreads, which the clang driver does
# not add; lld takes a library wherever it stands on the line.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -L${VANTLE_MINGW_GCC_DIR} -static -static-libgcc -static-libstdc++ -lpthread")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-fuse-ld=lld -L${VANTLE_MINGW_GCC_DIR} -lpthread")

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/wine-exec)
