#include "script_memory.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "fatal.h"

#if BM_HAVE_MIMALLOC
#include <mimalloc.h>
#endif

namespace script_memory {
namespace {
// Owned by the state it serves: made before it, released after it closes.
struct StateHeap {
#if BM_HAVE_MIMALLOC
    mi_heap_t* heap;
#endif
    size_t used;
    size_t ceiling;
};

#if BM_HAVE_MIMALLOC
// A heap in an address range of its own, mapped with large (2 MiB) pages
// where the system gives them: a full collection visits every object of the
// state, and with 4 KiB pages most of its cache misses also missed the
// address translation cache. The range holds twice the ceiling (a block
// grown in place of another needs both for a moment) and the allocator's
// rounding; its pages take memory only once used. Where it cannot be had
// (no such address space, a strict commit limit) the heap takes its memory
// where the other heaps do.
mi_heap_t* new_heap(size_t ceiling) {
    constexpr size_t kMaxCeiling = size_t(64) << 30;
    if (ceiling <= kMaxCeiling) {
        mi_option_enable(mi_option_large_os_pages);
        mi_arena_id_t arena;
        if (mi_reserve_os_memory_ex(2 * ceiling + (size_t(64) << 20), true, true, true, &arena) == 0)
            if (mi_heap_t* heap = mi_heap_new_in_arena(arena))
                return heap;
    }
    return mi_heap_new();
}
#endif

// The interpreter passes the exact size of every block it resizes or frees,
// so `used` is its own count. A refused request makes it raise its "not
// enough memory" error; a shrink is never refused.
void* allocate(void* ud, void* block, size_t old_size, size_t new_size) {
    StateHeap* h = static_cast<StateHeap*>(ud);
    if (new_size == 0) {
#if BM_HAVE_MIMALLOC
        mi_free(block);
#else
        std::free(block);
#endif
        h->used -= old_size;
        return nullptr;
    }
    if (new_size > old_size && new_size - old_size > h->ceiling - h->used)
        return nullptr;
#if BM_HAVE_MIMALLOC
    void* moved = mi_heap_realloc(h->heap, block, new_size);
#else
    void* moved = std::realloc(block, new_size);
#endif
    if (moved)
        h->used = h->used - old_size + new_size;
    return moved;
}

// As the stock interpreter's own panic function: the message, then exit.
int panic(lua_State* L) {
    (void)L;
    fprintf(stderr, "PANIC: unprotected error in call to Lua API (%s)\n", lua_tostring(L, -1));
    return 0;
}

StateHeap* heap_of(lua_State* L) {
    void* ud = nullptr;
    lua_getallocf(L, &ud);
    return static_cast<StateHeap*>(ud);
}
}  // namespace

bool ceiling_from_text(const char* text, size_t* ceiling) {
    if (!text || !*text) {
        *ceiling = kDefaultCeiling;
        return true;
    }
    if (*text < '0' || *text > '9')
        return false;
    errno = 0;
    char* end = nullptr;
    unsigned long long mib = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || mib < 1 || mib > (1ull << 20))
        return false;
    *ceiling = static_cast<size_t>(mib) << 20;
    return true;
}

size_t configured_ceiling() {
    size_t ceiling = 0;
    if (!ceiling_from_text(std::getenv("BRINDLEMARK_SCRIPT_MEMORY"), &ceiling))
        fatal("%s", "BRINDLEMARK_SCRIPT_MEMORY must be a whole number of MiB from 1 to 1048576");
    return ceiling;
}

lua_State* open_state(size_t ceiling) {
    StateHeap* h = new StateHeap{};
#if BM_HAVE_MIMALLOC
    h->heap = new_heap(ceiling);
    if (!h->heap) {
        delete h;
        return nullptr;
    }
#endif
    h->ceiling = ceiling;
    lua_State* L = lua_newstate(allocate, h);
    if (!L) {
#if BM_HAVE_MIMALLOC
        mi_heap_delete(h->heap);
#endif
        delete h;
        return nullptr;
    }
    lua_atpanic(L, panic);
    return L;
}

void close_state(lua_State* L) {
    StateHeap* h = heap_of(L);
    lua_close(L);
#if BM_HAVE_MIMALLOC
    // Every block is free once the state is closed; a heap that still held
    // one gives it to the default heap instead of freeing it under its user.
    if (h->used == 0)
        mi_heap_destroy(h->heap);
    else
        mi_heap_delete(h->heap);
#endif
    delete h;
}

size_t bytes_in_use(lua_State* L) { return heap_of(L)->used; }
}  // namespace script_memory
