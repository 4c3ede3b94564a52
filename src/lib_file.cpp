#include "lib_file.h"

#include <climits>
#include <cstring>

#include "data_search.h"
#include "fatal.h"
#include "file_io.h"
#include "lua_util.h"
#include "path_rules.h"
#include "platform/game_files.h"

namespace lib_file {
namespace {
const char* const kTypeName = "FILE*";

// io.open's third argument: absent or nil, ENDIAN.BIG (true) or ENDIAN.LITTLE
// (false). Native order reads and writes as little-endian.
enum class ByteOrder : uint8_t { native, big, little };

// The object's record lives inside the userdata, so the interpreter owns its
// memory and only the stream needs releasing.
struct FileRecord {
    FILE* file;              // nullptr when opening failed or after close
    game_files::Save* save;  // the save `file` writes, or nullptr for a file opened to read
    bool failed;             // a write failed, so the save must not replace the old file
    uint64_t touched_in;     // the callback that last opened or wrote the file
    ByteOrder order;         // of the numbers getnum and putnum read and write
};

// Counts and offsets: the integer argument, saturated beyond the 64-bit range, NaN as 0.
int64_t check_int(lua_State* L, int index) {
    bool in_range;
    int64_t v = lua_util::check_int64(L, index, &in_range);
    if (in_range)
        return v;
    lua_Number d = lua_tonumber(L, index);
    return d > 0 ? INT64_MAX : d < 0 ? INT64_MIN : 0;
}
int64_t opt_int(lua_State* L, int index, int64_t def) { return lua_isnoneornil(L, index) ? def : check_int(L, index); }

FileRecord* check_file(lua_State* L) { return static_cast<FileRecord*>(luaL_checkudata(L, 1, kTypeName)); }

int l_open(lua_State* L) {
    const char* path = luaL_checkstring(L, 1);
    unsigned mode = lua_util::check_uint32(L, 2) & 0xFFu;
    if (!(mode & (file_io::kRead | file_io::kWrite)))
        return luaL_error(L, "No read or write operation given; Cannot open file.");
    if (!path_rules::path_allowed(path))
        return luaL_error(L, "%s", path_rules::kRefusedMessage);
    ByteOrder order = ByteOrder::native;
    if (!lua_isnoneornil(L, 3))
        order = lua_toboolean(L, 3) ? ByteOrder::big : ByteOrder::little;
    // The object exists before the stream, so a memory error cannot lose an open file.
    FileRecord* rec = static_cast<FileRecord*>(lua_newuserdata(L, sizeof(FileRecord)));
    rec->file = nullptr;
    rec->save = nullptr;
    rec->failed = false;
    rec->touched_in = file_io::current_callback();
    rec->order = order;
    luaL_getmetatable(L, kTypeName);
    lua_setmetatable(L, -2);
    file_io::OpenFile opened = file_io::open_script_file(path, mode);
    rec->file = opened.file;
    rec->save = opened.save;
    return 1;
}

int l_exists(lua_State* L) {
    data_search::Found found = data_search::open_data_file(luaL_checkstring(L, 1), "rb");
    if (found.file)
        std::fclose(found.file);
    lua_pushboolean(L, found.file != nullptr);
    return 1;
}

// Also the finaliser, so a save the script never closed is put in place when
// the file is collected or its state closes; but not after an error has
// ended the game, which may have stopped the script half-way through, nor
// when the callback that last opened or wrote it was cut short by the
// game's end.
int l_close(lua_State* L) {
    FileRecord* rec = check_file(L);
    if (!rec->file)
        return 0;
    file_io::OpenFile opened = {rec->file, rec->save};
    rec->file = nullptr;
    rec->save = nullptr;
    bool keep = !rec->failed && !fatal_error_reported() && file_io::save_may_replace(rec->touched_in);
    if (!file_io::close_script_file(opened, keep))
        return 0;
    lua_pushboolean(L, true);
    return 1;
}

// Whether n more bytes may be written at the file's position: false once a
// write has failed, or when the file would grow beyond the cap. Either way
// the callback in progress has now touched the file.
bool may_write(FileRecord* rec, uint64_t n) {
    rec->touched_in = file_io::current_callback();
    if (rec->failed)
        return false;
    off_t at = ftello(rec->file);
    if (at < 0 || static_cast<uint64_t>(at) > file_io::kMaxWrittenSize ||
        n > file_io::kMaxWrittenSize - static_cast<uint64_t>(at)) {
        rec->failed = true;
        return false;
    }
    return true;
}

int written(lua_State* L, FileRecord* rec, bool ok) {
    if (!ok) {
        rec->failed = true;
        return 0;
    }
    lua_pushboolean(L, true);
    return 1;
}

int l_next_line(lua_State* L) {
    FileRecord* rec = check_file(L);
    char line[1024];
    if (!rec->file || !std::fgets(line, sizeof line, rec->file))
        return 0;
    lua_pushlstring(L, line, file_io::trim_line(line, std::strlen(line)));
    return 1;
}

int l_lines(lua_State* L) {
    check_file(L);
    lua_pushcfunction(L, l_next_line);
    lua_pushvalue(L, 1);
    return 2;
}

int check_count(lua_State* L, int index, const char* method) {
    int64_t count = check_int(L, index);
    if (count != 1 && count != 2 && count != 4)
        luaL_error(L, "%s bytes must be 1, 2, or 4!", method);
    return static_cast<int>(count);
}

int l_getnum(lua_State* L) {
    FileRecord* rec = check_file(L);
    if (!rec->file)
        return 0;
    int count = check_count(L, 2, "getnum");
    int32_t value;
    if (!file_io::read_number(rec->file, count, rec->order == ByteOrder::big, &value))
        return 0;
    lua_pushinteger(L, value);
    return 1;
}

int l_getstr(lua_State* L) {
    FileRecord* rec = check_file(L);
    if (!rec->file)
        return 0;
    int64_t n = check_int(L, 2);
    bool raw = lua_toboolean(L, 3);
    if (n < 0)
        return luaL_error(L, "getstr byte count must not be negative");
    // Read what is there, piece by piece, so a huge count costs only the bytes the file holds.
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    uint64_t left = static_cast<uint64_t>(n);
    while (left > 0) {
        size_t want = left < LUAL_BUFFERSIZE ? static_cast<size_t>(left) : LUAL_BUFFERSIZE;
        char* p = luaL_prepbuffer(&b);
        size_t got = std::fread(p, 1, want, rec->file);
        luaL_addsize(&b, got);
        left -= got;
        if (got < want)
            break;
    }
    luaL_pushresult(&b);
    size_t len;
    const char* s = lua_tolstring(L, -1, &len);
    if (len == 0)
        return 0;
    if (!raw) {
        const void* zero = std::memchr(s, 0, len);
        if (zero)
            lua_pushlstring(L, s, static_cast<size_t>(static_cast<const char*>(zero) - s));
    }
    return 1;
}

int l_putnum(lua_State* L) {
    FileRecord* rec = check_file(L);
    if (!rec->file)
        return 0;
    uint32_t value = lua_util::check_uint32(L, 2);
    int count = check_count(L, 3, "putnum");
    if (!may_write(rec, static_cast<uint64_t>(count)))
        return 0;
    return written(L, rec, file_io::write_number(rec->file, value, count, rec->order == ByteOrder::big));
}

int l_putstr(lua_State* L) {
    FileRecord* rec = check_file(L);
    if (!rec->file)
        return 0;
    size_t len;
    const char* s = luaL_checklstring(L, 2, &len);
    int64_t n = opt_int(L, 3, static_cast<int64_t>(len));
    if (n < 0)
        return luaL_error(L, "putstr length must not be negative");
    if (n > INT64_C(0xFFFFFFFF))
        return luaL_argerror(L, 3, "length beyond the 32-bit range");
    char pad = 0;
    if (static_cast<uint64_t>(n) != len)
        pad = luaL_optstring(L, 4, "")[0];
    if (!may_write(rec, static_cast<uint64_t>(n)))
        return 0;
    return written(L, rec, file_io::write_padded(rec->file, s, len, static_cast<uint64_t>(n), pad));
}

int l_seek(lua_State* L) {
    FileRecord* rec = check_file(L);
    if (!rec->file)
        return 0;
    int64_t offset = opt_int(L, 2, 0);
    int64_t origin = opt_int(L, 3, 1);
    const int whence[3] = {SEEK_SET, SEEK_CUR, SEEK_END};
    bool ok = origin >= 0 && origin <= 2 && offset >= LONG_MIN && offset <= LONG_MAX &&
              std::fseek(rec->file, static_cast<long>(offset), whence[origin]) == 0;
    lua_pushboolean(L, ok);
    return 1;
}

int l_tell(lua_State* L) {
    FileRecord* rec = check_file(L);
    if (!rec->file)
        return 0;
    lua_pushnumber(L, static_cast<lua_Number>(std::ftell(rec->file)));
    return 1;
}

void set_integer(lua_State* L, const char* name, lua_Integer value) {
    lua_pushinteger(L, value);
    lua_setfield(L, -2, name);
}

void set_boolean(lua_State* L, const char* name, bool value) {
    lua_pushboolean(L, value);
    lua_setfield(L, -2, name);
}

const luaL_Reg kIoFunctions[] = {{"open", l_open}, {"exists", l_exists}, {nullptr, nullptr}};

// __gc and close run the same code but are two function values, as two
// entries of one list are.
const luaL_Reg kFileMethods[] = {{"__gc", l_close},    {"close", l_close},   {"lines", l_lines},   {"getnum", l_getnum},
                                 {"getstr", l_getstr}, {"putnum", l_putnum}, {"putstr", l_putstr}, {"seek", l_seek},
                                 {"tell", l_tell},     {nullptr, nullptr}};
}  // namespace

int open(lua_State* L) {
    lua_newtable(L);
    set_integer(L, "READ", file_io::kRead);
    set_integer(L, "WRITE", file_io::kWrite);
    set_integer(L, "TEXT", file_io::kText);
    lua_setglobal(L, "IO");

    lua_newtable(L);
    set_boolean(L, "BIG", true);
    set_boolean(L, "LITTLE", false);
    lua_pushnil(L);
    lua_setfield(L, -2, "NATIVE");
    lua_setglobal(L, "ENDIAN");

    lua_newtable(L);
    set_integer(L, "SET", 0);
    set_integer(L, "CUR", 1);
    set_integer(L, "END", 2);
    lua_setglobal(L, "SEEK");

    lua_pushboolean(L, false);
    lua_setglobal(L, "SIGNED");
    lua_pushboolean(L, true);
    lua_setglobal(L, "UNSIGNED");

    luaL_register(L, "io", kIoFunctions);
    lua_pop(L, 1);

    lua_util::register_type(L, kTypeName, kFileMethods);
    return 0;
}
}  // namespace lib_file
