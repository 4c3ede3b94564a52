// data_search.h: turning a relative file name into the file that is opened.
// Every name a script gives for reading goes through here: the path rules,
// the folder order, regular files only, nothing outside the game folder.
#pragma once
#include <cstdio>
#include <string>

namespace data_search {
// Beside the platform's errors (platform/game_files.h): a name the path rules refuse.
enum : int { kRefusedName = -1 };

// The high-detail folder, searched for images when the configuration asks
// for high detail, and for other files after data/ (or before it, below).
constexpr char kHighDetailFolder[] = "wiidata";
// Set by the configuration when Wii.Data is true: the high-detail folder before data.
void set_high_detail_first(bool first);
// Whether `path` (as a Found gives it) lies in the high-detail folder.
bool in_high_detail_folder(const char* path);

// What a lookup opened. Each call has its own: nothing is shared between
// lookups, so one may run inside another (a finaliser during a load).
struct Found {
    FILE* file;       // owned by the caller; nullptr when nothing could be opened
    int error;        // 0, an errno value, kRefusedName or a game_files error
    char path[4096];  // the path opened or else the one whose failure says most
};

// The first regular file of base/, [wiidata/,] data/, [wiidata/] + name,
// else the name itself, opened with the C mode `mode`. When none opens, the
// failure reported is the first that is more than an absent file (unreadable,
// out of descriptors, a link leading outside, a folder), else the bare
// name's. A name the path rules refuse opens nothing.
Found open_data_file(const char* name, const char* mode);
// base, [wiidata,] data, each with "bmp" then "pbm", opened "rb"; the bare
// name is never tried. ENOENT when no candidate exists.
Found open_image_file(const char* name, bool high_detail);

// True when `path` itself is a regular file below the game folder that can be read.
bool file_exists(const char* path);
// The path open_data_file would open (the name itself when none).
std::string data_search(const char* name);
// The path open_image_file would open; false when none.
bool image_search(const char* name, bool high_detail, std::string* path);

// The text of Found::error.
const char* error_text(int error);
}  // namespace data_search
