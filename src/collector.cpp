#include "collector.h"

#include <SDL.h>
#include <SDL_thread.h>

#include <cstdlib>
#ifndef _WIN32
#include <signal.h>
#endif
extern "C" {
#include <lgcsplit.h>
}

namespace collector {
namespace {
// More than the states that collect each frame. A state beyond these, or a
// worker that cannot be had, collects in one piece on the main thread.
constexpr int kSlots = 4;

// The main thread owns every field but `swept`, which the worker posts.
struct Slot {
    lua_State* L;
    bool pending;  // swept or being swept: finish is due
    bool waited;   // `swept` was taken
    SDL_sem* swept;
};

Slot slots[kSlots];
SDL_Thread* worker = nullptr;
// The sweeps in the order queued; a null entry ends the worker. The main
// thread writes an entry before posting `queued`, the worker reads it after
// taking it. An entry is never overwritten before the worker took it: each
// queued one is a different pending slot.
Slot* queue[kSlots + 1];
int queue_next = 0;  // the main thread's
int queue_take = 0;  // the worker's
SDL_sem* queued = nullptr;

void wait(SDL_sem* sem) {
    while (SDL_SemWait(sem) != 0) {
    }
}

// The relink buffer of a sweep: the state's own allocator may only give
// memory on the thread that owns its heap.
void* sweep_buffer_alloc(void*, void* block, size_t, size_t new_size) {
    if (new_size == 0) {
        std::free(block);
        return nullptr;
    }
    return std::realloc(block, new_size);
}

int run_worker(void*) {
#ifndef _WIN32
    // Quit signals are the main thread's to handle.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
#endif
    for (;;) {
        wait(queued);
        Slot* slot = queue[queue_take];
        queue_take = (queue_take + 1) % (kSlots + 1);
        if (!slot)
            return 0;
        lua_gcsweep(slot->L, sweep_buffer_alloc, nullptr);
        SDL_SemPost(slot->swept);
    }
}

void release_semaphores() {
    for (Slot& slot : slots) {
        if (slot.swept)
            SDL_DestroySemaphore(slot.swept);
        slot.swept = nullptr;
    }
    if (queued)
        SDL_DestroySemaphore(queued);
    queued = nullptr;
}

bool start_worker() {
    if (worker)
        return true;
    queued = SDL_CreateSemaphore(0);
    bool made = queued != nullptr;
    for (Slot& slot : slots)
        made = made && (slot.swept = SDL_CreateSemaphore(0)) != nullptr;
    if (made)
        worker = SDL_CreateThread(run_worker, nullptr);
    if (!worker)
        release_semaphores();
    return worker != nullptr;
}

Slot* slot_of(lua_State* L) {
    for (Slot& slot : slots)
        if (slot.pending && slot.L == L)
            return &slot;
    return nullptr;
}

Slot* free_slot() {
    for (Slot& slot : slots)
        if (!slot.pending)
            return &slot;
    return nullptr;
}

void enqueue(Slot* slot) {
    queue[queue_next] = slot;
    queue_next = (queue_next + 1) % (kSlots + 1);
    SDL_SemPost(queued);
}
}  // namespace

void collect(lua_State* L) {
    Slot* slot = start_worker() ? free_slot() : nullptr;
    if (!slot) {
        lua_gc(L, LUA_GCCOLLECT, 0);
        return;
    }
    if (!lua_gcmark(L))
        return;  // the finalisers ran, and the collection is done
    slot->L = L;
    slot->pending = true;
    slot->waited = false;
    enqueue(slot);
}

bool pending(lua_State* L) { return slot_of(L) != nullptr; }

bool sweeping(lua_State* L) {
    Slot* slot = slot_of(L);
    if (!slot || slot->waited)
        return false;
    slot->waited = SDL_SemTryWait(slot->swept) == 0;
    return !slot->waited;
}

int finish(lua_State* L) {
    Slot* slot = slot_of(L);
    if (!slot)
        return 0;
    if (!slot->waited)
        wait(slot->swept);
    slot->pending = false;
    return lua_gcfinish(L);
}

void stop() {
    if (!worker)
        return;
    enqueue(nullptr);
    SDL_WaitThread(worker, nullptr);
    worker = nullptr;
    for (Slot& slot : slots) {
        if (slot.pending && !slot.waited) {
            wait(slot.swept);
            slot.waited = true;
        }
    }
    release_semaphores();
}
}  // namespace collector
