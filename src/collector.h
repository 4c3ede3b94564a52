// collector.h: the full collection after each frame step, whose sweep runs
// on a worker thread while the main thread goes on.
#pragma once
#include <lua.hpp>

namespace collector {
// The full collection of a frame step, inside a protected call of L: marks
// on this thread and keeps the sweep for the worker. When finalisers are due
// (or the worker is not used) the whole collection runs here, as lua_gc
// would run it. Until finish(L) nothing may enter L.
void collect(lua_State* L);
// Gives the sweep that collect kept to the worker, once the protected call
// has returned: until then a hook may still run in L on this thread.
void hand_over(lua_State* L);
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

// The main thread's busy time of the last frame, of `period_ms`: decides
// whether the next collections sweep on the worker (see sweeps_on_worker).
void note_frame(double busy_ms, double period_ms);
// A sweep on the worker costs more in all than one on the main thread (its
// frees cross threads, and the objects' cache lines move between cores), so
// it is used only while the main thread is short of time: from when its
// average busy time passes 85 % of the period until it falls below 60 %. A
// frame that would fit without the worker is then tried without it; the
// frames of a game that fits stay well below 85 % despite the machine's
// other load.
// Until a frame is measured it is taken as busy.
bool sweeps_on_worker();
}  // namespace collector
