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

// A state's collection from its mark to its finish. The main thread alone
// writes L, pending and handed, under `lock`, and it alone reads and writes
// waited; claimed and queued are under `lock`; the worker posts `swept`
// after a sweep it claimed.
struct Slot {
    lua_State* L;
    bool pending;  // marked: the finish is due
    bool claimed;  // its sweep was taken, by the worker or the main thread
    bool handed;   // the worker may take it (see hand_over)
    bool queued;   // in `queue`
    bool waited;   // the worker's sweep is known to be done
    SDL_sem* swept;
};

Slot slots[kSlots];
SDL_Thread* worker = nullptr;
SDL_mutex* lock = nullptr;
// Slots to sweep, in the order marked, each at most once; a null entry ends
// the worker. A slot stays queued when the main thread took its sweep
// itself, and the worker then sweeps that slot's next collection, if one is
// pending and unclaimed when it gets there, or nothing.
Slot* queue[kSlots + 1];
int queue_first = 0;
int queue_count = 0;
SDL_sem* queued = nullptr;  // posted once per entry

double busy_average = -1;  // ms; below 0 until the first frame
bool on_worker = true;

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

void push(Slot* slot) {
    SDL_mutexP(lock);
    queue[(queue_first + queue_count) % (kSlots + 1)] = slot;
    queue_count++;
    if (slot)
        slot->queued = true;
    SDL_mutexV(lock);
    SDL_SemPost(queued);
}

// The next entry, and whether its sweep is the worker's to do.
Slot* pop(bool* mine) {
    wait(queued);
    SDL_mutexP(lock);
    Slot* slot = queue[queue_first];
    queue_first = (queue_first + 1) % (kSlots + 1);
    queue_count--;
    *mine = slot && slot->pending && slot->handed && !slot->claimed;
    if (slot) {
        slot->queued = false;
        slot->claimed = slot->claimed || *mine;
    }
    SDL_mutexV(lock);
    return slot;
}

int run_worker(void*) {
#ifndef _WIN32
    // Quit signals are the main thread's to handle.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
#endif
    for (;;) {
        bool mine = false;
        Slot* slot = pop(&mine);
        if (!slot)
            return 0;
        if (mine) {
            lua_gcsweep(slot->L, sweep_buffer_alloc, nullptr);
            SDL_SemPost(slot->swept);
        }
    }
}

void release() {
    for (Slot& slot : slots) {
        if (slot.swept)
            SDL_DestroySemaphore(slot.swept);
        slot.swept = nullptr;
        slot.queued = false;
    }
    if (queued)
        SDL_DestroySemaphore(queued);
    queued = nullptr;
    if (lock)
        SDL_DestroyMutex(lock);
    lock = nullptr;
    queue_first = queue_count = 0;
}

bool start_worker() {
    if (worker)
        return true;
    lock = SDL_CreateMutex();
    queued = SDL_CreateSemaphore(0);
    bool made = lock && queued;
    for (Slot& slot : slots)
        made = made && (slot.swept = SDL_CreateSemaphore(0)) != nullptr;
    if (made)
        worker = SDL_CreateThread(run_worker, nullptr);
    if (!worker)
        release();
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

// Takes the slot's sweep unless the worker has; true when taken.
bool claim(Slot* slot) {
    if (lock)
        SDL_mutexP(lock);
    bool taken = !slot->claimed;
    slot->claimed = true;
    if (lock)
        SDL_mutexV(lock);
    return taken;
}

void end_pending(Slot* slot) {
    if (lock)
        SDL_mutexP(lock);
    slot->pending = false;
    if (lock)
        SDL_mutexV(lock);
}
}  // namespace

void collect(lua_State* L) {
    Slot* slot = on_worker && start_worker() ? free_slot() : nullptr;
    if (!slot) {
        lua_gc(L, LUA_GCCOLLECT, 0);
        return;
    }
    if (!lua_gcmark(L))
        return;  // the finalisers ran, and the collection is done
    SDL_mutexP(lock);
    slot->L = L;
    slot->pending = true;
    slot->claimed = false;
    slot->handed = false;
    slot->waited = false;
    SDL_mutexV(lock);
}

void hand_over(lua_State* L) {
    Slot* slot = slot_of(L);
    if (!slot || !lock)
        return;
    SDL_mutexP(lock);
    slot->handed = true;
    bool queue_it = !slot->queued && !slot->claimed;
    SDL_mutexV(lock);
    if (queue_it)
        push(slot);
}

bool pending(lua_State* L) { return slot_of(L) != nullptr; }

bool sweeping(lua_State* L) {
    Slot* slot = slot_of(L);
    if (!slot || slot->waited)
        return false;
    if (!lock)
        return false;  // nobody sweeps it: the finish will, at once
    SDL_mutexP(lock);
    bool by_worker = slot->claimed;
    SDL_mutexV(lock);
    if (!by_worker)
        return true;  // queued: the worker may start it any moment
    slot->waited = SDL_SemTryWait(slot->swept) == 0;
    return !slot->waited;
}

int finish(lua_State* L) {
    Slot* slot = slot_of(L);
    if (!slot)
        return 0;
    // A sweep the worker has not started is quicker done here than waited
    // for: the worker may not even be running.
    if (claim(slot))
        lua_gcsweep(L, sweep_buffer_alloc, nullptr);
    else if (!slot->waited)
        wait(slot->swept);
    end_pending(slot);
    return lua_gcfinish(L);
}

void stop() {
    if (!worker)
        return;
    push(nullptr);
    SDL_WaitThread(worker, nullptr);
    worker = nullptr;
    // The worker has ended every sweep it took.
    for (Slot& slot : slots) {
        if (slot.pending && slot.claimed && !slot.waited) {
            wait(slot.swept);
            slot.waited = true;
        }
    }
    release();
}

void note_frame(double busy_ms, double period_ms) {
    if (busy_average < 0)
        busy_average = period_ms;
    busy_average += (busy_ms - busy_average) / 16;
    if (on_worker && busy_average < 0.6 * period_ms)
        on_worker = false;
    else if (!on_worker && busy_average > 0.85 * period_ms)
        on_worker = true;
}

bool sweeps_on_worker() { return on_worker; }
}  // namespace collector
