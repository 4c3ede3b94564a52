// fixture.h: what every unit test shares: a temporary folder to work in, a
// script state built like the runtime's, and the reset of the modules' state
// that test_env.cpp runs before and after every test.
#pragma once
#include <gtest/gtest.h>
#include <lua.hpp>

#include <filesystem>
#include <initializer_list>
#include <string>

#include "script_host.h"

namespace fixture {
// Puts the start-up values back into every module that keeps state between
// calls (key bindings, buttons, activity, fullscreen, high detail, folder
// order, scale).
void reset_globals();

// A new folder under the system's temporary folder, which is the working
// directory (or its sub-folder `work_in`, made too) while the object lives.
// Removed with everything in it afterwards.
class TempFolder {
public:
    explicit TempFolder(const char* work_in = nullptr);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Writes `text` to `name` (relative to the working directory), making its folders.
    void write(const std::string& name, const std::string& text) const;
    // Makes the folders (relative to the working directory).
    void make_folders(std::initializer_list<const char*> folders) const;
    // The folder made; the working directory is this or its `work_in`.
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    std::filesystem::path old_cwd_;
};

// Runs `code` as a chunk in `L`; "" when it ran, else the error text.
std::string run(lua_State* L, const std::string& code);
// Runs `code` in `L` and gives tostring of its first result, or "error: " and
// the error text.
std::string eval(lua_State* L, const std::string& code);

// A script state with the libraries the runtime gives a state of `role`.
class ScriptState {
public:
    explicit ScriptState(script_host::Role role = script_host::Role::client);
    ~ScriptState();
    ScriptState(const ScriptState&) = delete;
    ScriptState& operator=(const ScriptState&) = delete;

    std::string run(const std::string& code) { return fixture::run(L, code); }
    std::string eval(const std::string& code) { return fixture::eval(L, code); }
    // The global `name` as a number (0 for anything else), and whether it is nil.
    double number(const char* name);
    bool is_nil(const char* name);

    lua_State* const L;
};
}  // namespace fixture
