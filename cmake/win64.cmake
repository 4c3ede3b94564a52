# The Windows build: SDL's DLLs beside the programs, so they run from the
# build folder under Wine as they will from the unpacked zip.
set(BM_WIN64_DLLS SDL.dll SDL_mixer.dll libogg-0.dll libvorbis-0.dll libvorbisfile-3.dll)
pkg_get_variable(bm_sdl_prefix sdl prefix)
set(BM_WIN64_DLL_PATHS)
foreach(dll IN LISTS BM_WIN64_DLLS)
  if(NOT EXISTS "${bm_sdl_prefix}/bin/${dll}")
    message(FATAL_ERROR "${bm_sdl_prefix}/bin/${dll} not found; run tools/setup-win64.sh")
  endif()
  list(APPEND BM_WIN64_DLL_PATHS "${bm_sdl_prefix}/bin/${dll}")
endforeach()
add_custom_command(TARGET brindlemark POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${BM_WIN64_DLL_PATHS} "$<TARGET_FILE_DIR:brindlemark>")
