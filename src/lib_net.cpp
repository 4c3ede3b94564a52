#include "lib_net.h"

namespace lib_net {
void open(lua_State* L, script_host::Role) {
    lua_newtable(L);
    lua_pushboolean(L, 1);
    lua_setfield(L, -2, "offline");
    lua_setglobal(L, "net");
}
void net_deliver(lua_State*, script_host::Role, const char*, size_t) {}
}  // namespace lib_net
