// lib_sound.h: the audio device, music and the noise sound (`snd`).
#pragma once
#include <lua.hpp>

namespace lib_sound {
void sound_open();
void sound_close();
void open(lua_State* L);
}  // namespace lib_sound
