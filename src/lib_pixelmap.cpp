#include "lib_pixelmap.h"

namespace lib_pixelmap {
void open(lua_State*) {}
}  // namespace lib_pixelmap
