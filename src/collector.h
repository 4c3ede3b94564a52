// collector.h: the full collection after each frame step, whose sweep runs
// on a worker thread while the main thread goes on.
#pragma once
#include <lua.hpp>

namespace collector {
// The full collection of a frame step, inside a protected call of L: marks
// on this thread and leaves the sweep to the worker. When finalisers are due
// the whole collection runs here, and runs them, as lua_gc would. Until
// finish(L) nothing may enter L.
void collect(lua_State* L);
// Whether L's collection waits for finish(L).
bool pending(lua_State* L);
// Whether L's sweep is still running: finish(L) would wait for it.
bool sweeping(lua_State* L);
// Waits for L's sweep, if it has one, and ends its collection: 0, or the
// status of a memory error, with its message pushed on L.
int finish(lua_State* L);
// Lets every queued sweep end and ends the worker; the next collection
// starts it again.
void stop();
}  // namespace collector
