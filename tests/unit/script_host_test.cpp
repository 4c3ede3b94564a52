/*
 * Runs small Lua games in a client state and a server state and checks what scripts and the C++
 * side can observe. A test writes an init script into a scratch game folder, starts both states on
 * it, steps some frames and reads results back from script globals or the registry. Both states
 * run the same init.lua, so scripts branch on CLIENT and SERVER where they must differ. Errors
 * that end the process are tested in a child process through EXPECT_EXIT.
 */
#include "script_host.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "config.h"
#include "fixture.h"
#include "gfx.h"
#include "input.h"
#include "registry_keys.h"
#include "runtime.h"
#include "window.h"

namespace {
// SDL and the video mode are set up once for the whole suite, while script states live for one
// test. TearDown closes the states even in a test that started them only in child processes, so
// closing must also work when none are open.
class ScriptHost : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SDL_Init(SDL_INIT_VIDEO);
        gfx::set_video_mode();
    }
    static void TearDownTestSuite() { SDL_Quit(); }
    void SetUp() override {
        unsetenv("DISPLAY");
        window::set_active(true);
    }
    void TearDown() override { script_host::close_script_states(); }

    // The script must be on disk before the states start, because starting them runs it.
    void start(const std::string& init) {
        dir.write("data/init.lua", init);
        script_host::start_script_states();
    }
    void frames(int n) {
        for (int i = 0; i < n; i++)
            runtime::run_game_frame(true);
    }
    // The global `name` of a state, as a string (tostring in that state).
    static std::string global(lua_State* L, const char* name) {
        // The function goes on the stack before its argument, as lua_call expects. The call is
        // unprotected, so this helper relies on the script leaving tostring usable.
        lua_getglobal(L, "tostring");
        lua_getglobal(L, name);
        lua_call(L, 1, 1);
        // The text is copied before the pop, since Lua may free a string once nothing on the stack
        // refers to it.
        std::string s = lua_tostring(L, -1);
        lua_pop(L, 1);
        return s;
    }
    static int registry_queue_length(lua_State* L) {
        // The inbox is an array table in the state's registry, so its length is the number of
        // messages still waiting.
        lua_getfield(L, LUA_REGISTRYINDEX, registry_keys::kNetInbox);
        int n = static_cast<int>(lua_objlen(L, -1));
        lua_pop(L, 1);
        return n;
    }
    // Built before SetUp and destroyed after TearDown, so the game folder outlives the states that
    // read from it.
    fixture::TempFolder dir;
};

// Each state logs "<frame of delivery>:<message>" in `log`; `frame` counts
// Think calls, so during a frame step's delivery frame + 1 is that frame.
const char kTimingGame[] = R"LUA(
frame = 0
log = ""
local function send(text) if CLIENT then net.send(text) else net.send(0, text) end end
send((CLIENT and "client" or "server") .. " init.lua")
GAME = {}
function GAME:Init() send((CLIENT and "client" or "server") .. " Init") end
function GAME:Think()
    frame = frame + 1
    if frame == 2 then send((CLIENT and "client" or "server") .. " Think 2") end
end
function GAME:Draw(screen) if frame == 3 then send("client Draw 3") end end
function GAME:NetRecv(a, b)
    if SERVER then assert(a == 0, "uid") a = b end
    log = log .. (frame + 1) .. ":" .. a .. ";"
end
)LUA";
}  // namespace

TEST_F(ScriptHost, MessageTimingBetweenTheStates) {
    start(kTimingGame);
    // The message sent while drawing frame 3 arrives in frame 4, so at least four frames are
    // needed to see it.
    frames(5);
    // Messages of the client's start-up, made before the server exists, are
    // held and reach the server in the first frame, ahead of the rest.
    EXPECT_EQ(global(script_host::server_state(), "log"),
              "1:client init.lua;1:client Init;2:client Think 2;4:client Draw 3;");
    // Within a frame the client receives and thinks before the server does. The client's Think 2
    // message therefore reaches the server in frame 2, while the server's own Think 2 message
    // waits for the client's turn in frame 3.
    EXPECT_EQ(global(script_host::client_state(), "log"), "1:server init.lua;1:server Init;3:server Think 2;");
}

TEST_F(ScriptHost, WhatIsSentAndWhatIsDropped) {
    start(R"LUA(
GAME = { got = {} }
function GAME:Init() end
function GAME:Draw() end
local sent = false
function GAME:Think()
    if sent then return end
    sent = true
    if CLIENT then
        net.send("")
        net.send(42)
        net.send("a\0b", NET.GUARANTEED + NET.ORDERED)
        net.send("one") net.send("two") net.send("three")
    else
        net.send(1, "to nobody")
        net.send(0, "")
        net.send(0.5, "half")          -- a tie rounds to the even 0
        net.send(0.6, "most")          -- rounds to 1: nobody
        net.send(2^80, "huge")
        net.send(0, "to client", NET.ORDERED)
    end
end
function GAME:NetRecv(a, b)
    local m = SERVER and b or a
    self.got[#self.got + 1] = (SERVER and a .. "=" or "") .. m:gsub("%z", "<0>") .. "(" .. #m .. ")"
end
)LUA");
    // Everything is sent in the first Think. The server gets its messages in that same frame and
    // the client in the next, so the third frame would reveal a message delivered twice.
    frames(3);
    EXPECT_EQ(fixture::run(script_host::server_state(), "got = table.concat(GAME.got, ' ')"), "");
    // The number 42 arrives as a two-character string and the zero byte counts towards the length
    // of 3. The empty message is missing, and the rest keep their sending order whatever flags
    // they were sent with.
    EXPECT_EQ(global(script_host::server_state(), "got"), "0=42(2) 0=a<0>b(3) 0=one(3) 0=two(3) 0=three(5)");
    EXPECT_EQ(fixture::run(script_host::client_state(), "got = table.concat(GAME.got, ' ')"), "");
    // Recipient 0 is the client. The recipients 1, 0.6 and 2^80 reach nobody and the empty text is
    // dropped, which leaves two messages.
    EXPECT_EQ(global(script_host::client_state(), "got"), "half(4) to client(9)");
    EXPECT_EQ(fixture::run(script_host::client_state(), "offline = tostring(net.offline)"), "");
    EXPECT_EQ(global(script_host::client_state(), "offline"), "true");
}

TEST_F(ScriptHost, IncludeCachesTheFirstNonNilResult) {
    dir.write("data/table.lua", "runs_t = (runs_t or 0) + 1 return { n = runs_t }, 'second'");
    dir.write("base/nothing.lua", "runs_n = (runs_n or 0) + 1");
    dir.write("data/nothing.lua", "error('base comes first')");
    start(R"LUA(
local a, a2 = include("table.lua")
local b, b2 = include("table.lua")
include("nothing.lua") include("nothing.lua")
result = tostring(a == b) .. " " .. a.n .. " " .. runs_t .. " " .. a2 .. " " .. tostring(b2) .. " " .. runs_n
GAME = {}
function GAME:Init() end
function GAME:Think() end
function GAME:Draw() end
)LUA");
    // The first include returns both results of table.lua, the table and 'second'. The second
    // include returns the cached table alone, so a == b holds, b2 is nil and runs_t stays 1. The
    // file nothing.lua yields no value to cache and so runs twice, and its copy in base is chosen
    // before the one in data, which would raise.
    EXPECT_EQ(global(script_host::client_state(), "result"), "true 1 1 second nil 2");
    EXPECT_EQ(global(script_host::server_state(), "result"), "true 1 1 second nil 2") << "one cache per state";
    lua_State* L = script_host::client_state();
    // The cache lives in the registry, under the prefix "include:" and the name as the script gave
    // it.
    lua_getfield(L, LUA_REGISTRYINDEX, "include:table.lua");
    EXPECT_TRUE(lua_istable(L, -1));
    // Running init.lua at start-up leaves no cache entry for it.
    lua_getfield(L, LUA_REGISTRYINDEX, "include:init.lua");
    EXPECT_TRUE(lua_isnil(L, -1));
    // Removes both looked-up values, so the stack is as it was before the checks.
    lua_pop(L, 2);
}

TEST_F(ScriptHost, LibrariesOfEachState) {
    // Setting GAME to nil is enough for a script that only needs its top-level code run: both
    // states still start.
    start(R"LUA(
local have = {}
for _, n in ipairs{ "coroutine", "table", "string", "math", "os", "package", "debug", "require",
                    "input", "BTN", "net", "NET", "include" } do
    if _G[n] ~= nil then have[#have + 1] = n end
end
libs = table.concat(have, " ") .. " " .. tostring(CLIENT) .. " " .. tostring(SERVER)
GAME = nil
)LUA");
    // The names come out in the order of the script's list. Absent from both states are os,
    // package, debug and require; the server also lacks input and BTN.
    EXPECT_EQ(global(script_host::client_state(), "libs"),
              "coroutine table string math input BTN net NET include true false");
    EXPECT_EQ(global(script_host::server_state(), "libs"), "coroutine table string math net NET include false true");
}

TEST_F(ScriptHost, GameTakenOnceAndQueueKeptWhenNotATable) {
    // The client's game changes itself as it runs. In frame 1 it puts another table in the global
    // GAME, which has no effect because the first table was already taken. In frame 2 it replaces
    // Think on that first table, and this does take effect, because the method is looked up anew
    // for each call.
    start(R"LUA(
if SERVER then
    GAME = 5
else
    GAME = { Title = 123, calls = 0 }
    function GAME:Init() end
    function GAME:Draw() end
    function GAME:Think()
        self.calls = self.calls + 1
        net.send("tick")
        if self.calls == 1 then
            GAME = { Think = function() error("never") end }
        elseif self.calls == 2 then
            local first = self
            function first:Think() self.calls = self.calls + 10 end
        end
    end
end
)LUA");
    char* title = nullptr;
    SDL_WM_GetCaption(&title, nullptr);
    // The title was given as the number 123 and is shown as its text.
    EXPECT_STREQ(title, "123");
    frames(4);
    EXPECT_EQ(fixture::run(script_host::client_state(), "calls = 0 for k, v in pairs(_G) do end"), "");
    lua_State* c = script_host::client_state();
    // The table taken at start-up is kept in the registry under "GAME", so it can be read although
    // the script has since replaced the global.
    lua_getfield(c, LUA_REGISTRYINDEX, "GAME");
    lua_getfield(c, -1, "calls");
    // Frames 1 and 2 add 1 each through the first Think, frames 3 and 4 add 10 each through its
    // replacement: 2 + 20 = 22.
    EXPECT_EQ(lua_tointeger(c, -1), 22);
    lua_pop(c, 2);
    // Only the first Think sends, once in each of frames 1 and 2. The server's GAME is the number
    // 5, so it has no game to receive the two messages and they stay queued.
    EXPECT_EQ(registry_queue_length(script_host::server_state()), 2) << "never drained, still collected";
}

TEST_F(ScriptHost, CallbackErrorsCarryTheStateName) {
    // Each pair is a piece of Lua that breaks an otherwise valid game, and a pattern for the error
    // that ends the process. A fault present in both states is reported for the client, which runs
    // first. The text with percent signs must come out unchanged, so a message may not be used as
    // a format string. Failures inside include carry the script's position and no state name.
    const std::pair<const char*, const char*> cases[] = {
        {"function GAME:Init() if SERVER then error('si', 0) end end", "^Server: si$"},
        {"function GAME:Init() error('ci', 0) end", "^Client: ci$"},
        {"function GAME:Think() if SERVER then error({}) end end", "^Server: \\(error object is a table value\\)$"},
        {"GAME.Think = nil", "^Client: attempt to call a nil value$"},
        {"function GAME:Draw() error('100% %s %n', 0) end", "^Client: 100% %s %n$"},
        {"setmetatable(GAME, { __index = function() error('idx', 0) end }) GAME.Think = nil", "^Client: idx$"},
        {"if SERVER then function GAME:Think() net.send(0, 'x') end else GAME.NetRecv = nil end",
         "^Client: attempt to call a nil value$"},
        {"function GAME:Think() if CLIENT then net.send(nil) end end",
         "^Client: data/init.lua:1: bad argument #1 to 'send' \\(string expected, got nil\\)$"},
        {"if SERVER then function GAME:NetRecv(u, m) error(m, 0) end end function GAME:Think() net.send('up') end",
         "^Server: up$"},
        // Finalisers that raise: in the collection that ends each frame step,
        // through an edited metatable, and in the recipient of a message
        // while the sender's net.send runs.
        {"function GAME:Think() local p = newproxy(true) getmetatable(p).__gc = function() error('cgc', 0) end end",
         "^Client: cgc$"},
        {"if SERVER then function GAME:Think() local p = newproxy(true) "
         "getmetatable(p).__gc = function() error('sgc', 0) end end end",
         "^Server: sgc$"},
        {"if SERVER then function GAME:Think() local f = io.open('gc.txt', IO.WRITE) "
         "getmetatable(f).__gc = function() error('fgc', 0) end end end",
         "^Server: fgc$"},
        {"if CLIENT then function GAME:Think() net.send('x') end else function GAME:Think() "
         "if armed then return end armed = true collectgarbage('setpause', 1) collectgarbage('setstepmul', 1000000) "
         "local p = newproxy(true) getmetatable(p).__gc = function() "
         "local q = newproxy(true) getmetatable(q).__gc = function() error('in delivery', 0) end end end end",
         "^Server: in delivery$"},
        {"include('missing.lua')", "^data/init.lua:1: cannot open missing.lua: No such file or directory$"},
        {"pcall(include, 'broken.lua')", "^data/broken.lua:1: unexpected symbol near '='$"},
    };
    // A syntax error in an included file ends the process even when the script wraps include in
    // pcall.
    dir.write("data/broken.lua", "x = = 1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        std::string game = std::string(
                               "GAME = {} function GAME:Init() end function GAME:Think() end "
                               "function GAME:Draw() end function GAME:NetRecv() end ") +
                           c.first;
        // A run error's traceback comes first: the message is the last line.
        std::string last_line = std::string("(^|\n)") + (c.second + 1);
        // The pattern's leading ^ is skipped and replaced by a group that also accepts a line
        // break, because ^ alone would match only at the start of the whole output. If no error
        // occurs within three frames, the child exits with 0 and the case fails instead of
        // hanging.
        EXPECT_EXIT((start(game), frames(3), std::exit(0)), ::testing::ExitedWithCode(1), last_line);
    }
}

TEST_F(ScriptHost, IncludeReturnsManyResults) {
    // Far more results than the 20 free stack slots Lua guarantees to a C function, so include has
    // to make room for them.
    dir.write("data/many.lua", "local t = {} for i = 1, 5000 do t[i] = i end return unpack(t)");
    start(R"LUA(
count = select("#", include("many.lua"))
again = select("#", include("many.lua"))
GAME = nil
)LUA");
    EXPECT_EQ(global(script_host::client_state(), "count"), "5000");
    // The second include is answered from the cache, which holds just the first result.
    EXPECT_EQ(global(script_host::client_state(), "again"), "1");
}

// loadfile, dofile and include take names as io.open does: looked up in the
// data folders, confined to the game folder, never standard input; and a
// refused name says the same whether or not something is there.
TEST_F(ScriptHost, ScriptFilesAreLookedUpAndConfined) {
    // Sits beside the game folder and not in it; the folder's own path as a prefix keeps the name
    // distinct from those of other runs.
    std::string outside = dir.path().string() + "-outside.lua";
    std::FILE* f = std::fopen(outside.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("return 'escaped'", f);
    std::fclose(f);
    dir.write("data/lib.lua", "#!/shebang line\nreturn 42");
    // The link's path is relative, so this needs the scratch folder as the current directory and
    // the data folder that the write above created.
    std::filesystem::create_symlink(outside, "data/evil.lua");
    // A separate plain state turns a small script into precompiled bytes, to check that loadfile
    // accepts binary chunks too.
    lua_State* compiler = luaL_newstate();
    ASSERT_EQ(luaL_loadstring(compiler, "return 7"), 0);
    std::string chunk;
    // The writer may be called several times with successive pieces, so it appends; returning 0
    // tells Lua to go on.
    lua_dump(
        compiler,
        [](lua_State*, const void* p, size_t n, void* out) {
            static_cast<std::string*>(out)->append(static_cast<const char*>(p), n);
            return 0;
        },
        &chunk);
    // The bytes were copied into `chunk`, so the state that made them is no longer needed.
    lua_close(compiler);
    dir.write("data/dumped.lua", chunk);
    // A first line starting with # is skipped before the loader decides whether the rest is text
    // or binary.
    dir.write("data/dumped-after-line.lua", "#!/line\n" + chunk);
    // For a refused name, loadfile returns nil and a message, and dofile raises that same message.
    // Both /etc/passwd and /no/such/file give the navigation text, so the answer does not tell
    // whether a file exists. The link is reported as data/evil.lua, the path at which the lookup
    // found it. Calls without a name fail instead of waiting for input.
    start(R"LUA(
local function refused(name, reason, path)
  local f, e = loadfile(name)
  assert(f == nil and e == "cannot open " .. (path or name) .. ": " .. reason, tostring(e))
  local ok, e2 = pcall(dofile, name)
  assert(not ok and e2 == e, tostring(e2))
end
assert(loadfile("lib.lua")() == 42 and dofile("lib.lua") == 42)
local nav = "No reverse or absolute folder navigation please."
refused("/etc/passwd", nav)
refused("/no/such/file", nav)
refused("../x.lua", nav)
refused("sub/../lib.lua", nav)
refused("evil.lua", "the name leads outside the game folder", "data/evil.lua")
refused("missing.lua", "No such file or directory")
assert(loadfile() == nil and loadfile(nil) == nil and not pcall(dofile))
assert(loadfile("dumped.lua")() == 7 and loadfile("dumped-after-line.lua")() == 7)
GAME = nil
)LUA");
    // From here on evil.lua points at nothing, yet the include case below expects the same reason
    // as before: the refusal must not depend on the target being there.
    std::remove(outside.c_str());
    // Unlike loadfile and dofile, include does not hand a refused name back to the script but ends
    // the process.
    const std::pair<const char*, const char*> fatal_cases[] = {
        {"include('/etc/passwd')",
         "^data/init.lua:1: cannot open /etc/passwd: No reverse or absolute folder navigation please.$"},
        {"include('evil.lua')", "^data/init.lua:1: cannot open data/evil.lua: the name leads outside the game folder$"},
    };
    for (const auto& c : fatal_cases) {
        SCOPED_TRACE(c.first);
        // No frames are run, since the error comes while init.lua is still loading.
        EXPECT_EXIT((start(c.first), std::exit(0)), ::testing::ExitedWithCode(1), c.second);
    }
}

// Finalisers that look files up while include is resolving and loading its
// own name must not change what include opens.
TEST_F(ScriptHost, LookupsInsideFinalisersLeaveIncludeAlone) {
    dir.write("data/target.lua", "loaded = (loaded or 0) + 1");  // returns nothing, so it runs every time
    dir.write("data/a-much-longer-name-that-a-finaliser-looks-up-and-grows-any-shared-buffer.txt", "x");
    // Each round leaves 20 proxies as garbage, 60000 in all, so finalisers keep running while
    // include is at work. Each finaliser looks up a much longer name than the one include is
    // resolving, which would overwrite or move a buffer the two shared.
    start(R"LUA(
collectgarbage("setpause", 0)
collectgarbage("setstepmul", 1)  -- one finaliser per step, steps all the time
for round = 1, 3000 do
  for i = 1, 20 do
    getmetatable(newproxy(true)).__gc = function()
      io.exists("a-much-longer-name-that-a-finaliser-looks-up-and-grows-any-shared-buffer.txt")
    end
  end
  include("target.lua")
end
GAME = nil
)LUA");
    // One run for each of the 3000 rounds shows that include opened target.lua every time.
    EXPECT_EQ(global(script_host::client_state(), "loaded"), "3000");
}
