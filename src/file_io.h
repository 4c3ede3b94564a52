// file_io.h: the work behind io and FILE*: opening the paths a script names
// (reads through the data lookup, writes as saves under base/), and the
// numbers and strings its files hold.
#pragma once
#include <cstdint>
#include <cstdio>

#include "platform/game_files.h"

namespace file_io {
// The bits of an io.open mode.
enum : unsigned { kRead = 1, kWrite = 2, kText = 4, kBinary = 8 };

// The C open mode for a script path and mode: "r", "rb", "w", "wb", "rw" or
// "rwb" (out holds at least 4 characters).
void open_mode(const char* path, unsigned mode, char out[4]);

// No file written through the library grows beyond this: a write that would
// is a failed write.
constexpr uint64_t kMaxWrittenSize = uint64_t{1} << 30;

// What io.open opened: a stream, and when the mode writes without reading,
// the save that stream belongs to.
struct OpenFile {
    FILE* file;  // nullptr when the file cannot be opened
    game_files::Save* save;
};

// Opens a path the path rules allow: reads through the data lookup; writes
// under base/ (creating base itself when it is missing, never a sub-folder),
// into a temporary file that replaces the old one only when the file is
// closed well. READ with WRITE opens the base/ file for reading.
OpenFile open_script_file(const char* path, unsigned mode);
// Closes the file; a save replaces its target when `keep` and every write,
// flush and sync succeeded. True when all of that happened.
bool close_script_file(OpenFile file, bool keep);
// Removes the temporary files that unfinished saves of an earlier run left in base/.
void discard_unfinished_saves();

// The host's script callbacks, numbered from 1 as they begin (0: before the
// first). A save remembers the last callback that opened or wrote it.
void begin_callback();
void end_callback();  // the callback begun last returned
uint64_t current_callback();
// The game is ending: when the callback begun last never returned (a quit
// request interrupted it, or it failed), the saves it opened or wrote may
// be cut short half-way, and are no longer put in place.
void abandon_unfinished_callback();
// Whether a save last opened or written in callback `touched_in` may still
// replace its target (as far as the callbacks go).
bool save_may_replace(uint64_t touched_in);

// Reads a 1-, 2- or 4-byte two's-complement number, most significant byte
// first when big_endian; false when the file holds fewer bytes.
bool read_number(FILE* f, int count, bool big_endian, int32_t* value);
// Writes the low 8, 16 or 32 bits of value in the same layout; false when the write failed.
bool write_number(FILE* f, uint32_t value, int count, bool big_endian);

// Writes n bytes: s as a C string (bytes up to its first zero byte, then
// zero bytes) up to its length len, then pad from len to n. Writes in pieces
// and stops at the first failed write (then false).
bool write_padded(FILE* f, const char* s, size_t len, uint64_t n, char pad);

// Removes every '\r', '\n' and ' ' from the end of line; the new length.
size_t trim_line(const char* line, size_t len);
}  // namespace file_io
