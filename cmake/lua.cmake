# Unpacks the verified Lua 5.1.5 tarball into the build tree and applies our
# patch series from lang/ in the order lang/series gives. Configure re-runs
# when the series or a patch changes, so the interpreter is always the tarball
# plus the series.
set(LUA_TARBALL "${PROJECT_SOURCE_DIR}/.deps/lua5.1_5.1.5.orig.tar.gz" CACHE FILEPATH
    "Lua 5.1.5 source tarball (Debian's lua5.1 orig tarball)")
set(LUA_TARBALL_SHA256 2640fc56a795f29d28ef15e13c34a47e223960b0240e8cb0a82d9b0738695333)

if(NOT EXISTS "${LUA_TARBALL}")
  message(FATAL_ERROR "Lua source tarball not found at ${LUA_TARBALL}; run tools/setup.sh")
endif()
file(SHA256 "${LUA_TARBALL}" lua_actual_sha256)
if(NOT lua_actual_sha256 STREQUAL LUA_TARBALL_SHA256)
  message(FATAL_ERROR "Lua source tarball ${LUA_TARBALL} has SHA-256 ${lua_actual_sha256}, "
                      "expected ${LUA_TARBALL_SHA256}; refusing to build from it")
endif()

# lang/series names the patches in the order they apply; every patch in lang/
# must be named there, so a new patch cannot be left out silently.
set(LUA_SERIES "${PROJECT_SOURCE_DIR}/lang/series")
file(STRINGS "${LUA_SERIES}" lua_series_lines)
set(LUA_PATCHES)
foreach(line IN LISTS lua_series_lines)
  string(REGEX REPLACE "#.*" "" line "${line}")
  string(STRIP "${line}" line)
  if(line STREQUAL "")
    continue()
  endif()
  if(NOT EXISTS "${PROJECT_SOURCE_DIR}/lang/${line}")
    message(FATAL_ERROR "lang/series names ${line}, which is not in lang/")
  endif()
  list(APPEND LUA_PATCHES "${PROJECT_SOURCE_DIR}/lang/${line}")
endforeach()
file(GLOB lua_patch_files CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/lang/*.patch")
foreach(p IN LISTS lua_patch_files)
  if(NOT p IN_LIST LUA_PATCHES)
    message(FATAL_ERROR "${p} is not named in lang/series; add it where it applies")
  endif()
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${LUA_PATCHES} "${LUA_SERIES}" "${LUA_TARBALL}")

set(LUA_DIR "${PROJECT_BINARY_DIR}/lua-5.1.5")
string(SHA256 lua_series_stamp "${LUA_TARBALL_SHA256};${LUA_PATCHES}")
foreach(p IN LISTS LUA_PATCHES)
  file(SHA256 "${p}" h)
  string(APPEND lua_series_stamp ";${h}")
endforeach()
if(NOT EXISTS "${LUA_DIR}/.series" OR NOT lua_series_stamp STREQUAL "${LUA_SERIES_APPLIED}")
  file(REMOVE_RECURSE "${LUA_DIR}")
  file(ARCHIVE_EXTRACT INPUT "${LUA_TARBALL}" DESTINATION "${PROJECT_BINARY_DIR}")
  foreach(p IN LISTS LUA_PATCHES)
    execute_process(COMMAND patch -p1 --batch --forward --quiet -i "${p}"
                    WORKING_DIRECTORY "${LUA_DIR}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "Patch ${p} does not apply:\n${out}")
    endif()
  endforeach()
  file(WRITE "${LUA_DIR}/.series" "${lua_series_stamp}")
  set(LUA_SERIES_APPLIED "${lua_series_stamp}" CACHE INTERNAL "")
endif()

set(LUA_CORE lapi lcode ldebug ldo ldump lfunc lgc llex lmem lobject lopcodes lparser
    lstate lstring ltable ltm lundump lvm lzio)
set(LUA_LIBS lauxlib lbaselib ldblib liolib lmathlib loslib ltablib lstrlib loadlib linit)
set(lua_sources)
foreach(f IN LISTS LUA_CORE LUA_LIBS)
  list(APPEND lua_sources "${LUA_DIR}/src/${f}.c")
endforeach()

# The interpreter is C: script errors unwind with longjmp.
add_library(lua51 STATIC ${lua_sources})
target_include_directories(lua51 SYSTEM PUBLIC "${LUA_DIR}/src" "${LUA_DIR}/etc")
if(WIN32)
  # long is 32 bits on Win64: %d in string.format needs long long there.
  target_compile_definitions(lua51 PUBLIC LUA_USELONGLONG)
  # The loader casts GetProcAddress's result to the function's own type, as
  # Windows intends.
  set_source_files_properties("${LUA_DIR}/src/loadlib.c" PROPERTIES COMPILE_OPTIONS -Wno-cast-function-type)
else()
  target_compile_definitions(lua51 PUBLIC LUA_USE_POSIX LUA_USE_DLOPEN)
  target_link_libraries(lua51 PUBLIC m ${CMAKE_DL_LIBS})
endif()
set_target_properties(lua51 PROPERTIES C_STANDARD 99)
# The interpreter is held to the warnings our own code is (BM_WERROR makes them
# errors), so that a patch that brings one is seen.
set(BM_LUA_WARNINGS -Wall -Wextra $<$<BOOL:${BM_WERROR}>:-Werror>)
target_compile_options(lua51 PRIVATE ${BM_LUA_WARNINGS})

add_executable(bmlua "${LUA_DIR}/src/lua.c")
target_link_libraries(bmlua PRIVATE lua51)
# Line editing and history in bmlua's interactive mode, as Debian's lua5.1 has.
if(NOT WIN32)
  find_path(READLINE_INCLUDE_DIR readline/readline.h)
  find_library(READLINE_LIBRARY readline)
  if(NOT READLINE_INCLUDE_DIR OR NOT READLINE_LIBRARY)
    message(FATAL_ERROR "GNU readline not found (Debian's libreadline-dev); run tools/setup.sh")
  endif()
  target_compile_definitions(bmlua PRIVATE LUA_USE_READLINE)
  target_include_directories(bmlua SYSTEM PRIVATE "${READLINE_INCLUDE_DIR}")
  target_link_libraries(bmlua PRIVATE "${READLINE_LIBRARY}")
endif()
add_executable(bmluac "${LUA_DIR}/src/luac.c" "${LUA_DIR}/src/print.c")
target_link_libraries(bmluac PRIVATE lua51)
target_compile_options(bmlua PRIVATE ${BM_LUA_WARNINGS})
target_compile_options(bmluac PRIVATE ${BM_LUA_WARNINGS})

# Interpreter code generation, chosen by measurement (bench/README.md): -O2,
# also in Release, where gcc's -O3 made the interpreter slower; no fused
# multiply-add, so results never depend on the processor; and not built as
# position-independent code for a shared library, whose interposable calls
# keep gcc from inlining the interpreter's own functions into each other.
target_compile_options(lua51 PRIVATE -ffp-contract=off $<$<CONFIG:Release>:-O2>)
# The interpreter loop ends every instruction in a jump of its own (patch
# 0071); gcc's global common-subexpression elimination and cross-jumping merge
# those jumps back into one or two shared ones, which the processor predicts
# as badly as a switch. Measured: 45 jumps instead of 2, and 0.45-0.7x the
# mispredicted jumps in callgrind's simulation of the benchmark scripts.
if(CMAKE_C_COMPILER_ID STREQUAL "GNU")
  set_property(SOURCE "${LUA_DIR}/src/lvm.c" APPEND PROPERTY COMPILE_OPTIONS -fno-gcse -fno-crossjumping)
endif()

# Profile-guided interpreter (tools/pgo-build.sh): BM_LUA_PROFILE=generate
# makes an instrumented one that writes its profile to <build>/lua-profile;
# set to such a folder, the interpreter is built with it. Empty: neither.
set(BM_LUA_PROFILE "" CACHE STRING "Interpreter profile: empty, generate, or a profile folder")
if(BM_LUA_PROFILE STREQUAL "generate")
  target_compile_options(lua51 PRIVATE -fprofile-generate=${PROJECT_BINARY_DIR}/lua-profile
                         -fprofile-prefix-path=${PROJECT_BINARY_DIR} -fprofile-update=single)
  target_link_options(lua51 INTERFACE -fprofile-generate)
elseif(BM_LUA_PROFILE)
  if(NOT IS_DIRECTORY "${BM_LUA_PROFILE}")
    message(FATAL_ERROR "BM_LUA_PROFILE: no profile folder ${BM_LUA_PROFILE}")
  endif()
  target_compile_options(lua51 PRIVATE -fprofile-use=${BM_LUA_PROFILE} -fprofile-prefix-path=${PROJECT_BINARY_DIR}
                         -fprofile-partial-training -Wno-missing-profile)
endif()
