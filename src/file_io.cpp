/*
 * Opens and closes script files, decides which saves may still be put in place, and turns numbers
 * and strings into bytes. open_script_file sends modes without write to the data lookup and the
 * others to base/, where writing without reading starts a save that owns the stream;
 * close_script_file needs that same pair to finish it. The callback counters are shared state:
 * begin_callback and end_callback bracket a callback, so that abandon_unfinished_callback can mark
 * one that never returned.
 */
#include "file_io.h"

#include <cerrno>
#include <cstring>
#ifdef _WIN32
#include <direct.h>
#else
#include <sys/stat.h>
#endif

#include "data_search.h"
#include "path_rules.h"

namespace file_io {
namespace {
const char* const kWriteFolder = "base";

uint64_t callback_serial = 0;
bool callback_running = false;
uint64_t abandoned_callback = 0;  // 0: none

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

}  // namespace

void open_mode(const char* path, unsigned mode, char out[4]) {
    size_t len = std::strlen(path);
    bool text_name = ends_with_ignoring_case(path, len, "txt") || ends_with_ignoring_case(path, len, "log");
    char* p = out;
    if (mode & kRead)
        *p++ = 'r';
    if (mode & kWrite)
        *p++ = 'w';
    // Binary is the default except for names ending in txt or log, and kBinary wins over kText.
    // Writing a.dat gives "wb", writing a.TXT gives "w".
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
    // open_data_file applies the path rules itself; this branch has to do so before anything in
    // base/ is touched.
    if (n < 0 || static_cast<size_t>(n) >= sizeof full || !path_rules::path_allowed(path))
        return opened;
    int error = 0;
    // The second attempt follows only when make_folder succeeded. With base/ present and a
    // sub-folder missing, the error may be ENOENT too, but making base then fails and the loop
    // ends.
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

void begin_callback() {
    ++callback_serial;
    callback_running = true;
}

void end_callback() { callback_running = false; }

uint64_t current_callback() { return callback_serial; }

void abandon_unfinished_callback() {
    if (callback_running)
        abandoned_callback = callback_serial;
}

// If callback 7 never returned, a save last touched in 6 may still replace its target and one
// touched in 7 may not.
bool save_may_replace(uint64_t touched_in) { return abandoned_callback == 0 || touched_in != abandoned_callback; }

bool read_number(FILE* f, int count, bool big_endian, int32_t* value) {
    unsigned char b[4];
    if (count < 1 || count > 4 || std::fread(b, 1, static_cast<size_t>(count), f) != static_cast<size_t>(count))
        return false;
    uint32_t u = 0;
    for (int i = 0; i < count; ++i) {
        int at = big_endian ? i : count - 1 - i;
        u = (u << 8) | b[at];
    }
    // With count 2, the bytes FF FE read big-endian give u = 65534; sign is 32768, so 65536 is
    // subtracted and the value is -2. The 64-bit type holds 2 * sign even when count is 4.
    int64_t sign = int64_t{1} << (8 * count - 1);
    int64_t v = static_cast<int64_t>(u);
    *value = static_cast<int32_t>(v >= sign ? v - 2 * sign : v);
    return true;
}

bool write_number(FILE* f, uint32_t value, int count, bool big_endian) {
    unsigned char b[4];
    // count must be from 1 to 4, the size of b. Higher bits are dropped: 0x12345 with count 2 is
    // stored as 23 45 big-endian and 45 23 otherwise.
    for (int i = 0; i < count && i < 4; ++i) {
        unsigned char byte = static_cast<unsigned char>((value >> (8 * i)) & 0xFFu);
        b[big_endian ? count - 1 - i : i] = byte;
    }
    return std::fwrite(b, 1, static_cast<size_t>(count), f) == static_cast<size_t>(count);
}

// A script string of "ab", a zero byte and "cd" has len 5; with n 8 it is written as "ab", three
// zero bytes and three pads. With n 3 it is "ab" and one zero byte.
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
    // The test on n comes first because n - len is unsigned and would wrap for a shorter field.
    return n <= len || fill(n - len, pad);
}

// The bytes stay untouched: "a b \r\n" with len 6 gives 3, and a line of only such characters
// gives 0.
size_t trim_line(const char* line, size_t len) {
    while (len > 0 && (line[len - 1] == '\r' || line[len - 1] == '\n' || line[len - 1] == ' '))
        --len;
    return len;
}
}  // namespace file_io
