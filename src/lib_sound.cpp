#include "lib_sound.h"

#include <SDL_mixer.h>

namespace lib_sound {
void sound_open() {}
void sound_close() { Mix_CloseAudio(); }
void open(lua_State*) {}
}  // namespace lib_sound
