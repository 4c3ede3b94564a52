#include "lib_surface.h"

namespace lib_surface {
void open(lua_State*) {}
}  // namespace lib_surface
