#include "lib_file.h"

namespace lib_file {
void open(lua_State*) {}
}  // namespace lib_file
