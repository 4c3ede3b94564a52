#include "lib_file.h"

#include <cerrno>
#include <climits>
#include <cstring>

#ifdef _WIN32
#include <direct.h>
#else
#include <sys/stat.h>
#endif

#include "data_search.h"
#include "fatal.h"
#include "lua_util.h"
#include "path_rules.h"
#include "platform/game_files.h"

namespace lib_file {
namespace {
const char* const kTypeName = "FILE*";
const char* const kWriteFolder = "base";

// io.open's third argument: absent or nil, ENDIAN.BIG (true) or ENDIAN.LITTLE
// (false). Native order reads and writes as little-endian.
enum class ByteOrder : uint8_t { native, big, little };

// The object's record lives inside the userdata, so the interpreter owns its
// memory and only the stream needs releasing.
struct FileRecord {
    FILE* file;              // nullptr when opening failed or after close
    game_files::Save* save;  // the save `file` writes, or nullptr for a file opened to read
    bool failed;             // a write failed, so the save must not replace the old file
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

bool ends_with_ignoring_case(const char* s, size_t len, const char* suffix) {
    size_t n = std::strlen(suffix);
    if (len < n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(s[len - n + i]);
        if (c >= 'A' && c <= 'Z')
            c = static_cast<unsigned char>(c - 'A' + 'a');
        if (c != static_cast<unsigned char>(suffix[i]))
            return false;
    }
    return true;
}

bool make_folder(const char* name) {
#ifdef _WIN32
    return _mkdir(name) == 0;
#else
    return mkdir(name, 0777) == 0;
#endif
}

FileRecord* check_file(lua_State* L) { return static_cast<FileRecord*>(luaL_checkudata(L, 1, kTypeName)); }

int l_open(lua_State* L) {
    const char* path = luaL_checkstring(L, 1);
    unsigned mode = lua_util::check_uint32(L, 2) & 0xFFu;
    if (!(mode & (kRead | kWrite)))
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
    rec->order = order;
    luaL_getmetatable(L, kTypeName);
    lua_setmetatable(L, -2);
    OpenFile opened = open_script_file(path, mode);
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
// ended the game, which may have stopped the script half-way through.
int l_close(lua_State* L) {
    FileRecord* rec = check_file(L);
    if (!rec->file)
        return 0;
    OpenFile opened = {rec->file, rec->save};
    rec->file = nullptr;
    rec->save = nullptr;
    if (!close_script_file(opened, !rec->failed && !fatal_error_reported()))
        return 0;
    lua_pushboolean(L, true);
    return 1;
}

// Whether n more bytes may be written at the file's position: false once a
// write has failed, or when the file would grow beyond the cap.
bool may_write(FileRecord* rec, uint64_t n) {
    if (rec->failed)
        return false;
    off_t at = ftello(rec->file);
    if (at < 0 || static_cast<uint64_t>(at) > kMaxWrittenSize || n > kMaxWrittenSize - static_cast<uint64_t>(at)) {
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
    lua_pushlstring(L, line, trim_line(line, std::strlen(line)));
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
    if (!read_number(rec->file, count, rec->order == ByteOrder::big, &value))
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
    return written(L, rec, write_number(rec->file, value, count, rec->order == ByteOrder::big));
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
    return written(L, rec, write_padded(rec->file, s, len, static_cast<uint64_t>(n), pad));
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

void open_mode(const char* path, unsigned mode, char out[4]) {
    size_t len = std::strlen(path);
    bool text_name = ends_with_ignoring_case(path, len, "txt") || ends_with_ignoring_case(path, len, "log");
    char* p = out;
    if (mode & kRead)
        *p++ = 'r';
    if (mode & kWrite)
        *p++ = 'w';
    if ((mode & kBinary) || (!(mode & kText) && !text_name))
        *p++ = 'b';
    *p = '\0';
}

OpenFile open_script_file(const char* path, unsigned mode) {
    OpenFile opened = {nullptr, nullptr};
    char letters[4];
    open_mode(path, mode, letters);
    // "rw" opens for reading in glibc; the C standard leaves it undefined, and
    // Microsoft's runtime refuses it or stops reading the mode at the w (so a
    // b after it is lost). Spelled "r" it reads the same everywhere.
    if (letters[0] == 'r' && letters[1] == 'w')
        std::memmove(letters + 1, letters + 2, std::strlen(letters + 2) + 1);
    if (!(mode & kWrite)) {
        opened.file = data_search::open_data_file(path, letters).file;
        return opened;
    }
    char full[4096];
    int n = std::snprintf(full, sizeof full, "%s/%s", kWriteFolder, path);
    if (n < 0 || static_cast<size_t>(n) >= sizeof full || !path_rules::path_allowed(path))
        return opened;
    int error = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (mode & kRead) {
            opened.file = game_files::open_for_reading(full, letters, &error);
        } else if ((opened.save = game_files::begin_save(full, letters, &error)) != nullptr) {
            opened.file = game_files::save_stream(opened.save);
        }
        // A game shipped with only its data folder still gets its saves: the
        // one folder writes are confined to is made on demand, the path's own never.
        if (opened.file || error != ENOENT || (mode & kRead) || !make_folder(kWriteFolder))
            break;
    }
    return opened;
}

bool close_script_file(OpenFile file, bool keep) {
    if (file.save)
        return game_files::end_save(file.save, keep);
    return std::fclose(file.file) == 0;
}

void discard_unfinished_saves() { game_files::discard_unfinished_saves(kWriteFolder); }

bool read_number(FILE* f, int count, bool big_endian, int32_t* value) {
    unsigned char b[4];
    if (count < 1 || count > 4 || std::fread(b, 1, static_cast<size_t>(count), f) != static_cast<size_t>(count))
        return false;
    uint32_t u = 0;
    for (int i = 0; i < count; ++i) {
        int at = big_endian ? i : count - 1 - i;
        u = (u << 8) | b[at];
    }
    int64_t sign = int64_t{1} << (8 * count - 1);
    int64_t v = static_cast<int64_t>(u);
    *value = static_cast<int32_t>(v >= sign ? v - 2 * sign : v);
    return true;
}

bool write_number(FILE* f, uint32_t value, int count, bool big_endian) {
    unsigned char b[4];
    for (int i = 0; i < count && i < 4; ++i) {
        unsigned char byte = static_cast<unsigned char>((value >> (8 * i)) & 0xFFu);
        b[big_endian ? count - 1 - i : i] = byte;
    }
    return std::fwrite(b, 1, static_cast<size_t>(count), f) == static_cast<size_t>(count);
}

bool write_padded(FILE* f, const char* s, size_t len, uint64_t n, char pad) {
    size_t text = std::strlen(s);  // s is a C string view of the script string
    if (text > len)
        text = len;
    uint64_t head = text < n ? text : n;
    if (head > 0 && std::fwrite(s, 1, static_cast<size_t>(head), f) != head)
        return false;
    uint64_t zeros_end = len < n ? len : n;
    char block[4096];
    auto fill = [&](uint64_t count, char byte) {
        std::memset(block, byte, sizeof block);
        while (count > 0) {
            size_t piece = count < sizeof block ? static_cast<size_t>(count) : sizeof block;
            if (std::fwrite(block, 1, piece, f) != piece)
                return false;
            count -= piece;
        }
        return true;
    };
    if (!fill(zeros_end - head, 0))
        return false;
    return n <= len || fill(n - len, pad);
}

size_t trim_line(const char* line, size_t len) {
    while (len > 0 && (line[len - 1] == '\r' || line[len - 1] == '\n' || line[len - 1] == ' '))
        --len;
    return len;
}

int open(lua_State* L) {
    lua_newtable(L);
    set_integer(L, "READ", kRead);
    set_integer(L, "WRITE", kWrite);
    set_integer(L, "TEXT", kText);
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
