#include "lib_screen.h"

namespace lib_screen {
void open(lua_State*) {}
}  // namespace lib_screen
