/*
 * Loads Lua chunks from files found by the data lookup, and puts loadfile and dofile on top of
 * that. load opens the file and runs load_open_file in a protected call, which feeds lua_load
 * through read_piece. A Loading userdata carries the file, the status and the buffer between them.
 */
#include "script_files.h"

#include "data_search.h"

namespace script_files {
namespace {
struct Loading {
    data_search::Found found;
    int status;
    bool skip_line_given;  // the skipped '#' line is handed to the parser as an empty line
    char buffer[LUAL_BUFFERSIZE];
};

const char* read_piece(lua_State*, void* data, size_t* size) {
    Loading* job = static_cast<Loading*>(data);
    if (job->skip_line_given) {
        job->skip_line_given = false;
        *size = 1;
        return "\n";
    }
    if (std::feof(job->found.file))
        return nullptr;
    *size = std::fread(job->buffer, 1, sizeof job->buffer, job->found.file);
    return *size > 0 ? job->buffer : nullptr;
}

// Runs protected, so that a memory error here cannot leave the file open.
int load_open_file(lua_State* L) {
    Loading* job = static_cast<Loading*>(lua_touserdata(L, 1));
    FILE* f = job->found.file;
    lua_pushfstring(L, "@%s", job->found.path);
    job->skip_line_given = false;
    int c = std::getc(f);
    if (c == '#') {
        job->skip_line_given = true;
        while ((c = std::getc(f)) != EOF && c != '\n') {
        }
        if (c == '\n')
            c = std::getc(f);
    }
    if (c == LUA_SIGNATURE[0]) {
        // A precompiled chunk starts at its signature, after any '#' line.
        std::rewind(f);
        while ((c = std::getc(f)) != EOF && c != LUA_SIGNATURE[0]) {
        }
        // A newline ahead of the signature would make the chunk look like source text.
        job->skip_line_given = false;
    }
    std::ungetc(c, f);
    // Kept in the job because lua_error passes on only the message, and the protected call would
    // report a syntax error as LUA_ERRRUN.
    job->status = lua_load(L, read_piece, job, lua_tostring(L, -1));
    if (job->status != 0)
        lua_error(L);
    return 1;
}

int l_loadfile(lua_State* L) {
    if (lua_isnoneornil(L, 1)) {
        lua_pushnil(L);
        lua_pushliteral(L, "cannot open stdin: a file name is required");
        return 2;
    }
    if (load(L, luaL_checkstring(L, 1)) == 0)
        return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

int l_dofile(lua_State* L) {
    if (lua_isnoneornil(L, 1))
        return luaL_error(L, "cannot open stdin: a file name is required");
    const char* name = luaL_checkstring(L, 1);
    int base = lua_gettop(L);
    if (load(L, name) != 0)
        return lua_error(L);
    lua_call(L, 0, LUA_MULTRET);
    // The call consumes the chunk, so whatever lies above `base` is its results.
    return lua_gettop(L) - base;
}
}  // namespace

int load(lua_State* L, const char* name) {
    // Everything that can raise comes before the file is opened or runs
    // protected; the job stays on the stack until the file is closed.
    Loading* job = static_cast<Loading*>(lua_newuserdata(L, sizeof(Loading)));
    lua_pushcfunction(L, load_open_file);
    lua_pushvalue(L, -2);
    job->found = data_search::open_data_file(name, "rb");
    if (!job->found.file) {
        // Drops the function and its argument; the job stays below, since the message still reads
        // the path from it.
        lua_pop(L, 2);
        lua_pushfstring(L, "cannot open %s: %s", job->found.path, data_search::error_text(job->found.error));
        lua_remove(L, -2);
        return LUA_ERRFILE;
    }
    // Stands until lua_load returns, so an error raised earlier keeps the status lua_pcall gives
    // it.
    job->status = LUA_ERRRUN;
    int status = lua_pcall(L, 1, 1, 0);
    if (status != 0 && job->status != 0 && job->status != LUA_ERRRUN)
        status = job->status;
    bool read_failed = std::ferror(job->found.file) != 0;
    std::fclose(job->found.file);
    // To the parser a failed read looks like the end of the file, so a cut-off script may have
    // compiled; that chunk is dropped for an error.
    if (status == 0 && read_failed) {
        lua_pop(L, 1);
        lua_pushfstring(L, "cannot read %s", job->found.path);
        status = LUA_ERRFILE;
    }
    // Takes the job from under the chunk or message, leaving one new value on the stack.
    lua_remove(L, -2);
    return status;
}

int open(lua_State* L) {
    lua_pushcfunction(L, l_loadfile);
    lua_setglobal(L, "loadfile");
    lua_pushcfunction(L, l_dofile);
    lua_setglobal(L, "dofile");
    return 0;
}
}  // namespace script_files
