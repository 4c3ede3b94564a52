// lib_sound.h: `snd` (music, noise), client state only: the script binding of
// the sound module.
#pragma once
#include <lua.hpp>

namespace lib_sound {
// Registers the global `snd` with `music` and `noise`.
int open(lua_State* L);
}  // namespace lib_sound
