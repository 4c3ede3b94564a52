# Cross build for 64-bit Windows with Debian's mingw-w64 (win32 thread model)
# against the libraries tools/setup-win64.sh builds into .deps/win64:
#   cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(BM_MINGW_HOST x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BM_MINGW_HOST}-gcc-win32)
set(CMAKE_CXX_COMPILER ${BM_MINGW_HOST}-g++-win32)
set(CMAKE_RC_COMPILER ${BM_MINGW_HOST}-windres)

get_filename_component(BM_WIN64_PREFIX "${CMAKE_CURRENT_LIST_DIR}/../.deps/win64" ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH "/usr/${BM_MINGW_HOST}" "${BM_WIN64_PREFIX}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees only the cross-built libraries.
set(ENV{PKG_CONFIG_LIBDIR} "${BM_WIN64_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# The C and C++ runtimes of the compiler go into the programs, so only SDL's
# DLLs ship beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
