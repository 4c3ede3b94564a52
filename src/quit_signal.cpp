#include "quit_signal.h"

#include <SDL.h>

#include <csignal>
#include <initializer_list>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>
#endif

namespace quit_signal {
namespace {
constexpr int kMaxStates = 3;  // the configuration state, the client, the server
// After how long a pass that has not ended starts looking for the close
// button, and how often (in instructions) it looks then.
constexpr int kStuckSeconds = 1;
constexpr int kPumpInstructions = 100000;
// A script that does not give way to the interruption this long after the
// signal is inside a native call that does not return (a pattern that
// backtracks): the process then ends as on a second signal.
constexpr int kGiveWaySeconds = 2;

lua_State* volatile watched[kMaxStates];
// The coroutines being resumed, innermost last: a hook belongs to one
// thread, and a stuck coroutine is the one to interrupt.
constexpr int kMaxResumed = 256;
lua_State* volatile resumed[kMaxResumed];
volatile std::sig_atomic_t resumed_count = 0;
volatile std::sig_atomic_t quit = 0;
volatile std::sig_atomic_t first_signal = 0;
volatile std::sig_atomic_t pumping = 0;
volatile std::sig_atomic_t finished = 0;
int wake_pipe[2] = {-1, -1};
// A second signal sooner than this after the first is the same request.
constexpr long long kSameRequestMs = 250;
volatile long long first_signal_ms = 0;

void interrupt_hook(lua_State* L, lua_Debug*) {
    // Left armed: a script that catches the error meets it again at once.
    luaL_error(L, "interrupted");
}

void hook_all(lua_Hook hook, int mask, int count) {
    for (lua_State* L : watched)
        if (L)
            lua_sethook(L, hook, mask, count);
    for (int i = 0; i < resumed_count && i < kMaxResumed; ++i)
        lua_sethook(resumed[i], hook, mask, count);
}

void interrupt_all() { hook_all(interrupt_hook, LUA_MASKCALL | LUA_MASKRET | LUA_MASKCOUNT, 1); }

// Calls the function in upvalue 1 with the arguments, the coroutine `co`
// counted as resumed meanwhile; errors pass through. The function that
// coroutine.wrap makes names the place of its caller in its errors, which
// is this one: `name_place` names the script's own place instead.
int call_resuming(lua_State* L, lua_State* co, bool name_place) {
    int depth = resumed_count;
    if (depth < kMaxResumed)
        resumed[depth] = co;
    resumed_count = depth + 1;
    if (quit)
        lua_sethook(co, interrupt_hook, LUA_MASKCALL | LUA_MASKRET | LUA_MASKCOUNT, 1);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    int status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
    resumed_count = depth;
    if (status != 0) {
        if (name_place && lua_isstring(L, -1)) {
            luaL_where(L, 1);
            lua_insert(L, -2);
            lua_concat(L, 2);
        }
        lua_error(L);
    }
    return lua_gettop(L);
}

// coroutine.resume, around the library's own.
int l_resume(lua_State* L) {
    lua_State* co = lua_tothread(L, 1);
    luaL_argcheck(L, co, 1, "coroutine expected");
    return call_resuming(L, co, false);
}

// What coroutine.wrap returns, around the library's own: upvalue 1 is that
// function, upvalue 2 its coroutine.
int l_wrapped(lua_State* L) { return call_resuming(L, lua_tothread(L, lua_upvalueindex(2)), true); }

// coroutine.wrap, around the library's own (upvalue 1).
int l_wrap(lua_State* L) {
    luaL_argcheck(L, lua_isfunction(L, 1) && !lua_iscfunction(L, 1), 1, "Lua function expected");
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    if (!lua_getupvalue(L, -1, 1) || !lua_isthread(L, -1)) {
        lua_pop(L, 1);
        return 1;
    }
    lua_pushcclosure(L, l_wrapped, 2);
    return 1;
}

void wrap_coroutine_library(lua_State* L) {
    lua_getglobal(L, "coroutine");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "resume");
        lua_pushcclosure(L, l_resume, 1);
        lua_setfield(L, -2, "resume");
        lua_getfield(L, -1, "wrap");
        lua_pushcclosure(L, l_wrap, 1);
        lua_setfield(L, -2, "wrap");
    }
    lua_pop(L, 1);
}

void end_at_once(int sig) {
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

#ifndef _WIN32
void set_alarm(int seconds) {
    itimerval timer = {};
    timer.it_value.tv_sec = seconds;
    setitimer(ITIMER_REAL, &timer, nullptr);
}

// Runs inside a stuck script, on the main thread: the window's close button
// is the quit request it looks for.
void pump_hook(lua_State*, lua_Debug*) {
    SDL_PumpEvents();
    SDL_Event event;
    if (SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_QUITMASK) > 0) {
        quit = 1;
        first_signal = SIGTERM;
        set_alarm(kGiveWaySeconds);
        interrupt_all();
    }
}

void on_alarm(int) {
    if (quit) {
        end_at_once(first_signal);
        return;
    }
    if (finished)
        return;
    pumping = 1;
    hook_all(pump_hook, LUA_MASKCOUNT, kPumpInstructions);
}
#endif

#ifndef _WIN32
long long monotonic_ms() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}
#endif

void on_quit_signal(int sig) {
#ifdef _WIN32
    if (quit) {
        end_at_once(sig);
        return;
    }
#else
    if (quit) {
        // One request often comes twice at once: timeout(1) signals both the
        // process and its group, a service manager every process it has.
        if (monotonic_ms() - first_signal_ms >= kSameRequestMs)
            end_at_once(sig);
        return;
    }
    first_signal_ms = monotonic_ms();
#endif
    quit = 1;
    first_signal = sig;
#ifndef _WIN32
    if (wake_pipe[1] >= 0) {
        char byte = 0;
        ssize_t written = write(wake_pipe[1], &byte, 1);
        (void)written;  // a full pipe already wakes the reader
    }
    // Also while the states close, where no hook reaches a stuck finaliser.
    set_alarm(kGiveWaySeconds);
#endif
    interrupt_all();
}
}  // namespace

void install() {
#ifdef _WIN32
    std::signal(SIGINT, on_quit_signal);
    std::signal(SIGTERM, on_quit_signal);
#else
    if (pipe(wake_pipe) == 0) {
        for (int fd : wake_pipe) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    action.sa_handler = on_quit_signal;
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1})
        sigaddset(&action.sa_mask, sig);
    sigaddset(&action.sa_mask, SIGALRM);
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1})
        sigaction(sig, &action, nullptr);
    action.sa_handler = on_alarm;
    sigaction(SIGALRM, &action, nullptr);
    action.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &action, nullptr);
#endif
}

void watch(lua_State* L) {
    wrap_coroutine_library(L);
    for (auto& slot : watched) {
        if (!slot) {
            slot = L;
            if (quit)
                interrupt_all();
            return;
        }
    }
}

void unwatch(lua_State* L) {
    for (auto& slot : watched) {
        if (slot == L) {
            slot = nullptr;
            lua_sethook(L, nullptr, 0, 0);
        }
    }
}

bool requested() { return quit != 0; }

void frame_begun() {
#ifndef _WIN32
    if (quit || finished)
        return;
    if (pumping) {
        set_alarm(0);
        pumping = 0;
        for (lua_State* L : watched)
            if (L)
                lua_sethook(L, nullptr, 0, 0);
    }
    set_alarm(kStuckSeconds);
#endif
}

void stop_watching() {
    finished = 1;
#ifndef _WIN32
    set_alarm(0);
#endif
    for (auto& slot : watched)
        if (lua_State* L = slot) {
            slot = nullptr;
            lua_sethook(L, nullptr, 0, 0);
        }
}

int wake_fd() { return wake_pipe[0]; }
}  // namespace quit_signal
