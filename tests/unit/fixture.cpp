/*
 * Implements the shared test support: restoring module state, working in a temporary folder, and
 * running Lua code in a script state. A TempFolder changes the working directory of the whole
 * process and puts it back when destroyed, so the lifetimes of two such objects must nest. The
 * script helpers turn Lua errors into text and leave the stack as they found it, so calls can
 * follow one another in one state.
 */
#include "fixture.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "data_search.h"
#include "file_io.h"
#include "gfx.h"
#include "input.h"
#include "lib_surface.h"
#include "window.h"

namespace fs = std::filesystem;

namespace fixture {
void reset_globals() {
    input::set_key_bindings({});
    input::reset();
    window::set_active(false);
    gfx::set_fullscreen(false);
    lib_surface::set_high_detail(false);
    data_search::set_high_detail_first(false);
    gfx::set_screen_scale(1);
    // Saves written from here on belong to a callback that returned.
    file_io::begin_callback();
    file_io::end_callback();
}

TempFolder::TempFolder(const char* work_in) {
    std::string pattern = (fs::temp_directory_path() / "bm_unit_XXXXXX").string();
    // mkdtemp writes the real name over the X's in place. On failure both paths stay empty, which
    // tells the destructor that there is nothing to undo.
    if (!mkdtemp(pattern.data())) {
        ADD_FAILURE() << "cannot make a folder like " << pattern;
        return;
    }
    path_ = pattern;
    // Must be read before the working directory changes below, or there would be no way back.
    old_cwd_ = fs::current_path();
    fs::path work = work_in ? path_ / work_in : path_;
    std::error_code error;
    fs::create_directories(work, error);
    // This overwrites the error of the line before, but a folder that could not be made cannot be
    // entered either, so one check covers both.
    fs::current_path(work, error);
    if (error)
        ADD_FAILURE() << "cannot enter " << work << ": " << error.message();
}

TempFolder::~TempFolder() {
    std::error_code error;
    // The folder is left before it is removed, so the process does not stay in a deleted
    // directory.
    if (!old_cwd_.empty())
        fs::current_path(old_cwd_, error);
    if (error)
        ADD_FAILURE() << "cannot return to " << old_cwd_ << ": " << error.message();
    if (!path_.empty() && fs::remove_all(path_, error) == static_cast<std::uintmax_t>(-1))
        ADD_FAILURE() << "cannot remove " << path_ << ": " << error.message();
}

void TempFolder::write(const std::string& name, const std::string& text) const {
    fs::path p(name);
    // A plain file name has an empty parent, which is not a folder that can be made.
    if (p.has_parent_path())
        fs::create_directories(p.parent_path());
    // The unnamed stream is closed at the end of the statement, so the text is in the file when
    // write returns.
    std::ofstream(p, std::ios::binary) << text;
}

void TempFolder::make_folders(std::initializer_list<const char*> folders) const {
    for (const char* folder : folders) {
        std::error_code error;
        fs::create_directories(folder, error);
        if (error)
            ADD_FAILURE() << "cannot make " << folder << ": " << error.message();
    }
}

ScriptState::ScriptState(script_host::Role role) : L(script_host::open_script_state(role)) {}

ScriptState::~ScriptState() { script_host::close_script_state(L); }

std::string run(lua_State* L, const std::string& code) {
    // The call is made only if the chunk compiled. Either failure leaves one error value on the
    // stack, which is popped below.
    if (luaL_loadbuffer(L, code.data(), code.size(), code.c_str()) == 0 && lua_pcall(L, 0, 0, 0) == 0)
        return "";
    const char* text = lua_tostring(L, -1);
    // The text belongs to Lua and may be collected once popped, so it is copied first.
    std::string message = text ? text : "(error object is not a string)";
    lua_pop(L, 1);
    return message;
}

std::string eval(lua_State* L, const std::string& code) {
    int base = lua_gettop(L);
    // tostring goes below the chunk so that the chunk's result lands as its argument. For "return
    // 1 + 1" the stack goes from tostring, chunk to tostring, 2 and then "2". A chunk that returns
    // nothing is padded with nil and gives "nil".
    lua_getglobal(L, "tostring");
    int status = luaL_loadbuffer(L, code.data(), code.size(), code.c_str());
    if (status == 0)
        status = lua_pcall(L, 0, 1, 0);
    if (status == 0)
        status = lua_pcall(L, 1, 1, 0);
    const char* text = lua_tostring(L, -1);
    std::string result = status == 0 ? "" : "error: ";
    result += text ? text : "(not a string)";
    // After a failure tostring still lies under the error value; this drops both.
    lua_settop(L, base);
    return result;
}

double ScriptState::number(const char* name) {
    lua_getglobal(L, name);
    double value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
}

bool ScriptState::is_nil(const char* name) {
    lua_getglobal(L, name);
    bool nil = lua_isnil(L, -1);
    lua_pop(L, 1);
    return nil;
}
}  // namespace fixture
