/*
 * Opens files by paths below the current folder, and writes each save to a temporary file that
 * replaces its target only when it is complete. The callers' paths go through open_below, which
 * uses the kernel's own check where it can and otherwise a walk that refuses links. begin_save
 * returns a Save that owns the stream and the folder descriptor; the caller writes through
 * save_stream and must finish with end_save, which also frees the Save. A temporary left by a dead
 * process has lost its lock, which is how sweep tells it from one still being written.
 */
#include "platform/game_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#ifdef __linux__
#include <linux/openat2.h>
#include <sys/syscall.h>
#endif

namespace game_files {
struct Save {
    FILE* stream;
    int folder;  // the target's folder, held open so the rename lands where the file was made
    char target[NAME_MAX + 1];
    char temporary[NAME_MAX + 1];
};

namespace {
const int kSweepDepth = 16;

bool kernel_checks_links = true;  // until the kernel says it cannot
// Shared by all saves of the process, so that two saves of the same target try different names.
unsigned temporary_counter = 0;

void close_folder(int fd) {
    if (fd != AT_FDCWD)
        close(fd);
}

bool is_link(int folder, const char* name) {
    struct stat st;
    return fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

// One component at a time, from the game folder down, never through a link.
int open_without_links(const char* path, int flags, int* error) {
    // A copy, because the walk cuts the path apart by overwriting each slash.
    char copy[PATH_MAX];
    if (std::strlen(path) >= sizeof copy) {
        *error = ENAMETOOLONG;
        return -1;
    }
    std::strcpy(copy, path);
    int folder = AT_FDCWD;
    char* name = copy;
    for (;;) {
        while (*name == '/')
            ++name;
        char* slash = std::strchr(name, '/');
        // Tests the component before it is opened: in "a/../b" the second one has its slash two
        // characters on. A last ".." has no slash and is caught by strcmp.
        if (std::strcmp(name, "..") == 0 || (slash && slash - name == 2 && name[0] == '.' && name[1] == '.')) {
            close_folder(folder);
            *error = kOutsideGameFolder;
            return -1;
        }
        if (!slash)
            break;
        *slash = '\0';
        int next = openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // ENOTDIR can mean a link or a plain file in the way, so the name is looked at again to
        // report the right reason.
        if (next < 0) {
            *error = (errno == ELOOP || errno == ENOTDIR) && is_link(folder, name) ? kSymbolicLink : errno;
            close_folder(folder);
            return -1;
        }
        // The next folder is already open, so its parent can go; the walk holds two descriptors at
        // most.
        close_folder(folder);
        folder = next;
        name = slash + 1;
    }
    // A path that ends in a slash, such as "saves/", leaves an empty name here, and "." then opens
    // the folder just reached.
    int fd = openat(folder, *name ? name : ".", flags | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        *error = (errno == ELOOP || errno == ENOTDIR) && is_link(folder, name) ? kSymbolicLink : errno;
    close_folder(folder);
    return fd;
}

#ifdef __linux__
// The kernel resolves the whole path and refuses any step above the game
// folder, so links that stay inside keep working. -2 when it cannot.
int open_beneath(const char* path, int flags, int* error) {
    struct open_how how;
    // The call rejects a nonzero mode when no file is to be created, so the fields not set below
    // must be zero.
    std::memset(&how, 0, sizeof how);
    how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    long fd = syscall(SYS_openat2, AT_FDCWD, path, &how, sizeof how);
    if (fd >= 0)
        return static_cast<int>(fd);
    // ENOSYS before Linux 5.6; EPERM where a container's filter forbids the call.
    if (errno == ENOSYS || errno == EPERM)
        return -2;
    *error = errno == EXDEV ? kOutsideGameFolder : errno;
    return -1;
}
#endif

void sweep(int folder, int depth) {
    // closedir closes the descriptor its listing was made from, so the listing gets a duplicate
    // and `folder` stays open for the caller.
    int listing = dup(folder);
    DIR* entries = listing < 0 ? nullptr : fdopendir(listing);
    if (!entries) {
        if (listing >= 0)
            close(listing);
        return;
    }
    while (dirent* entry = readdir(entries)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        struct stat st;
        if (fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // The starting folder is depth 0, so folders at depth 16 are still listed but those inside
        // them are not entered. Links fail both type tests and are left alone.
        if (S_ISDIR(st.st_mode) && depth < kSweepDepth) {
            int inner = openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (inner >= 0) {
                sweep(inner, depth + 1);
                close(inner);
            }
        } else if (S_ISREG(st.st_mode) && is_temporary_name(name)) {
            // A running game holds a lock on each of its open saves.
            int fd = openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                // Not waiting matters: a lock held elsewhere means the save is still being
                // written, and the file is skipped.
                if (flock(fd, LOCK_EX | LOCK_NB) == 0)
                    unlinkat(folder, name, 0);
                close(fd);
            }
        }
    }
    closedir(entries);
}
}  // namespace

// Returns a descriptor, or -1 with *error set. Once the kernel's check proves unavailable, this
// and all later calls use the walk, which also refuses links that stay inside the folder.
int open_below(const char* path, int flags, bool links_refused, int* error) {
#ifdef __linux__
    if (!links_refused && kernel_checks_links) {
        int fd = open_beneath(path, flags, error);
        if (fd != -2)
            return fd;
        kernel_checks_links = false;
    }
#else
    (void)links_refused;
#endif
    return open_without_links(path, flags, error);
}

FILE* open_for_reading(const char* path, const char* mode, int* error) {
    // Non-blocking, so that a pipe or device does not hold the game before it is refused.
    int fd = open_below(path, O_RDONLY | O_NOCTTY | O_NONBLOCK, false, error);
    if (fd < 0)
        return nullptr;
    struct stat st;
    // The type is read from the open descriptor, not the path, so what was tested is what will be
    // read.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *error = fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile;
        close(fd);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // On success the stream owns the descriptor and fclose closes both; on failure it must be
    // closed here.
    FILE* f = fdopen(fd, mode);
    if (!f) {
        *error = errno;
        close(fd);
    }
    return f;
}

Save* begin_save(const char* path, const char* mode, int* error) {
    const char* slash = std::strrchr(path, '/');
    const char* target = slash ? slash + 1 : path;
    if (!*target || std::strcmp(target, ".") == 0 || std::strcmp(target, "..") == 0) {
        *error = EISDIR;
        return nullptr;
    }
    if (std::strlen(target) > NAME_MAX) {
        *error = ENAMETOOLONG;
        return nullptr;
    }
    char folder_path[PATH_MAX];
    // "saves/a.txt" gives folder length 5 and target "a.txt"; a bare "a.txt" uses ".", of length
    // 1.
    size_t folder_length = slash ? static_cast<size_t>(slash - path) : 1;
    if (folder_length >= sizeof folder_path) {
        *error = ENAMETOOLONG;
        return nullptr;
    }
    std::memcpy(folder_path, slash ? path : ".", folder_length);
    folder_path[folder_length] = '\0';
    int folder = open_below(folder_path, O_RDONLY | O_DIRECTORY, false, error);
    if (folder < 0)
        return nullptr;

    struct stat old;
    // Looks at the name itself: a link as the target is replaced, not followed, and its mode is
    // not copied.
    bool replaces = fstatat(folder, target, &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (replaces && S_ISDIR(old.st_mode)) {
        close(folder);
        *error = EISDIR;
        return nullptr;
    }
    Save* save = static_cast<Save*>(std::calloc(1, sizeof(Save)));
    if (!save) {
        close(folder);
        *error = ENOMEM;
        return nullptr;
    }
    std::strcpy(save->target, target);
    save->folder = folder;
    int fd = -1;
    // Only a name already taken is worth another try. In process 1000 the first suffixes are 1000,
    // 1977 and 2954.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        // The target's name is shortened so that the marker always fits.
        std::snprintf(save->temporary, sizeof save->temporary, "%.200s%s%u", target, kTemporaryMarker,
                      temporary_counter++ * 977u + static_cast<unsigned>(getpid()));
        // O_EXCL makes the call fail on an existing name, so no other save's temporary is opened
        // or cut short.
        fd = openat(folder, save->temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        *error = errno;
        close(folder);
        std::free(save);
        return nullptr;
    }
    flock(fd, LOCK_EX | LOCK_NB);
    // The rename puts a new file in the old one's place, so the old permissions have to be copied
    // over.
    if (replaces && S_ISREG(old.st_mode))
        fchmod(fd, old.st_mode & 07777);
    save->stream = fdopen(fd, mode);
    if (!save->stream) {
        *error = errno;
        close(fd);
        // The name is relative to the folder, so it must be removed before that descriptor is
        // closed.
        unlinkat(folder, save->temporary, 0);
        close(folder);
        std::free(save);
        return nullptr;
    }
    return save;
}

FILE* save_stream(const Save* save) { return save->stream; }

bool end_save(Save* save, bool keep) {
    // Stops at the first failure, which leaves the old target as it was. The data is synced before
    // the rename, so the target's name does not reach a file whose contents are still unwritten.
    bool placed = keep && std::fflush(save->stream) == 0 && !std::ferror(save->stream) &&
                  fsync(fileno(save->stream)) == 0 &&
                  renameat(save->folder, save->temporary, save->folder, save->target) == 0;
    if (placed)
        fsync(save->folder);  // the new name itself survives a power cut
    // Closing also drops the lock, so it waits until after the rename: until then a sweep could
    // take the temporary for an abandoned one.
    std::fclose(save->stream);
    if (!placed)
        unlinkat(save->folder, save->temporary, 0);
    close(save->folder);
    std::free(save);
    return placed;
}

// Does nothing when the folder cannot be opened. Saves still open, even in this process, keep
// their locks and are skipped.
void discard_unfinished_saves(const char* folder) {
    int error;
    int fd = open_below(folder, O_RDONLY | O_DIRECTORY, false, &error);
    if (fd < 0)
        return;
    sweep(fd, 0);
    close(fd);
}

}  // namespace game_files
