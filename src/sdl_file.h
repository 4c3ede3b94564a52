// sdl_file.h: an SDL stream over a C stream the runtime opened itself, so
// SDL's readers and writers see only files the data lookup let through.
#pragma once
#include <SDL.h>

#include <cstdio>

namespace sdl_file {
// A new SDL stream reading and writing `file`. Closing it (SDL_RWclose)
// closes `file` too when `owns_file`. nullptr when out of memory (the file
// is then left open).
SDL_RWops* wrap(FILE* file, bool owns_file);
}  // namespace sdl_file
