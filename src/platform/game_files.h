// game_files.h: opening files below the game folder (the working directory)
// so that no name, link or folder leads a script outside it, and saves that
// replace a file in one step. The platform's own opening lives behind these
// few functions.
#pragma once
#include <cstdio>

namespace game_files {
// Failures of our own, beside the C library's errno values.
enum : int {
    kOutsideGameFolder = -100,  // a link (or the folder itself) leads outside
    kSymbolicLink = -101,       // a link, where links are not followed at all
    kNotRegularFile = -102,     // a device, pipe or socket
};

// Opens the regular file at `path` (relative to the game folder) for reading
// with the C mode `mode`. nullptr with *error set when it cannot: errno's
// value, EISDIR for a folder, or one of the values above.
FILE* open_for_reading(const char* path, const char* mode, int* error);

// A save in progress: its stream writes a temporary file beside the target,
// which replaces the target only when the save ends well.
struct Save;

// Starts a save of `path` (relative to the game folder; its folder must
// exist) with the C mode `mode` ("w" or "wb"). nullptr with *error set when
// the temporary file cannot be made.
Save* begin_save(const char* path, const char* mode, int* error);
FILE* save_stream(const Save* save);
// Ends and frees the save. With `keep`, flushes and syncs the stream and
// puts it in place of the target; without it, or when any of that fails,
// removes the temporary file and leaves the target as it was. True when the
// target now holds the new content.
bool end_save(Save* save, bool keep);

// Removes, below `folder`, the temporary files of saves that an earlier run
// never ended (a crash, a power cut). Saves still open in a running game are
// left alone.
void discard_unfinished_saves(const char* folder);

// The text of an error value of the functions above.
const char* error_text(int error);

// Temporary files are named after their target, this marker and a number. A
// script can never name one: the path rules refuse every name with a '%'.
extern const char* const kTemporaryMarker;
bool is_temporary_name(const char* name);

#ifndef _WIN32
// The descriptor of `path` opened with `flags` (O_CREAT is not supported),
// every link on the way checked to stay inside the game folder; -1 with
// *error set otherwise. With `links_refused` no link is followed at all (the
// form used where the kernel cannot check links for us).
int open_below(const char* path, int flags, bool links_refused, int* error);
#endif
}  // namespace game_files
