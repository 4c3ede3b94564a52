/*
 * Binds the global snd to the sound module, choosing between starting and stopping by whether the
 * first argument is an explicit nil.
 */
#include "lib_sound.h"

#include "sound.h"

namespace lib_sound {
namespace {
int l_music(lua_State* L) {
    if (lua_type(L, 1) == LUA_TNIL) {
        sound::music_fade();
        return 0;
    }
    const char* name = luaL_checkstring(L, 1);
    luaL_where(L, 1);  // the calling script's place, for the fatal message
    sound::music_play(name, lua_toboolean(L, 2) != 0, lua_tostring(L, -1));
    return 0;
}

int l_noise(lua_State* L) {
    // With no argument the type is LUA_TNONE, not LUA_TNIL, so noise() starts the noise with
    // false.
    if (lua_type(L, 1) == LUA_TNIL)
        sound::noise_stop();
    else
        sound::noise_start(lua_toboolean(L, 1) != 0);
    return 0;
}

const luaL_Reg kSndFunctions[] = {
    {"music", l_music},
    {"noise", l_noise},
    {nullptr, nullptr},
};
}  // namespace

int open(lua_State* L) {
    luaL_register(L, "snd", kSndFunctions);
    lua_pop(L, 1);
    return 0;
}
}  // namespace lib_sound
