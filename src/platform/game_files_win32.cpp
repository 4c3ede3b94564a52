// The Windows form: names are already free of drive letters, backslashes and
// "..", so what is left is regular files only and saves that replace their
// target in one step. Links (symbolic links, junctions: reparse points) are
// not followed at all, as where the kernel cannot check them for us on POSIX.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/game_files.h"

namespace game_files {
struct Save {
    FILE* stream;
    char target[MAX_PATH];
    char temporary[MAX_PATH];
};

namespace {
unsigned temporary_counter = 0;

void sweep(const char* folder, int depth) {
    char pattern[MAX_PATH];
    if (std::snprintf(pattern, sizeof pattern, "%s/*", folder) >= static_cast<int>(sizeof pattern))
        return;
    WIN32_FIND_DATAA entry;
    HANDLE listing = FindFirstFileA(pattern, &entry);
    if (listing == INVALID_HANDLE_VALUE)
        return;
    do {
        const char* name = entry.cFileName;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 ||
            (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        char path[MAX_PATH];
        if (std::snprintf(path, sizeof path, "%s/%s", folder, name) >= static_cast<int>(sizeof path))
            continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (depth < 16)
                sweep(path, depth + 1);
        } else if (is_temporary_name(name)) {
            DeleteFileA(path);  // refused while a running game holds it open
        }
    } while (FindNextFileA(listing, &entry));
    FindClose(listing);
}

// True when a folder on the way to `path`, or with `itself` the path too, is
// a reparse point (a link could lead outside the game folder).
bool passes_link(const char* path, bool itself) {
    char prefix[MAX_PATH];
    size_t length = std::strlen(path);
    if (length >= sizeof prefix)
        return true;
    for (size_t end = 1; end <= length; ++end) {
        bool separator = end < length && (path[end] == '/' || path[end] == '\\');
        if (!separator && !(end == length && itself))
            continue;
        std::memcpy(prefix, path, end);
        prefix[end] = '\0';
        DWORD attributes = GetFileAttributesA(prefix);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            return true;
    }
    return false;
}
}  // namespace

FILE* open_for_reading(const char* path, const char* mode, int* error) {
    if (passes_link(path, true)) {
        *error = kSymbolicLink;
        return nullptr;
    }
    struct _stat64 st;
    if (_stat64(path, &st) != 0) {
        *error = errno;
        return nullptr;
    }
    if (!(st.st_mode & _S_IFREG)) {
        *error = (st.st_mode & _S_IFDIR) ? EISDIR : kNotRegularFile;
        return nullptr;
    }
    char letters[4] = {'r', 0, 0, 0};
    if (std::strchr(mode, 'b'))
        letters[1] = 'b';
    FILE* f = std::fopen(path, letters);
    if (!f)
        *error = errno;
    return f;
}

Save* begin_save(const char* path, const char* mode, int* error) {
    // The target itself may be a link: the save replaces the link, not what it names.
    if (passes_link(path, false)) {
        *error = kSymbolicLink;
        return nullptr;
    }
    struct _stat64 st;
    if (_stat64(path, &st) == 0 && (st.st_mode & _S_IFDIR)) {
        *error = EISDIR;
        return nullptr;
    }
    Save* save = static_cast<Save*>(std::calloc(1, sizeof(Save)));
    if (!save) {
        *error = ENOMEM;
        return nullptr;
    }
    if (std::snprintf(save->target, sizeof save->target, "%s", path) >= static_cast<int>(sizeof save->target)) {
        std::free(save);
        *error = ENAMETOOLONG;
        return nullptr;
    }
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        std::snprintf(save->temporary, sizeof save->temporary, "%s%s%u", path, kTemporaryMarker,
                      temporary_counter++ * 977u + static_cast<unsigned>(GetCurrentProcessId()));
        int flags = _O_WRONLY | _O_CREAT | _O_EXCL | (std::strchr(mode, 'b') ? _O_BINARY : _O_TEXT);
        fd = _open(save->temporary, flags, _S_IREAD | _S_IWRITE);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0 || !(save->stream = _fdopen(fd, mode))) {
        *error = errno;
        if (fd >= 0) {
            _close(fd);
            DeleteFileA(save->temporary);
        }
        std::free(save);
        return nullptr;
    }
    return save;
}

FILE* save_stream(const Save* save) { return save->stream; }

bool end_save(Save* save, bool keep) {
    bool written =
        keep && std::fflush(save->stream) == 0 && !std::ferror(save->stream) && _commit(_fileno(save->stream)) == 0;
    written = std::fclose(save->stream) == 0 && written;
    bool placed =
        written && MoveFileExA(save->temporary, save->target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!placed)
        DeleteFileA(save->temporary);
    std::free(save);
    return placed;
}

void discard_unfinished_saves(const char* folder) { sweep(folder, 0); }

}  // namespace game_files
