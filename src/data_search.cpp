/*
 * Resolves a relative name to an open stream by trying folders in a fixed order and keeping the
 * most telling failure. The two open functions check the path rules first, then form each
 * candidate in one Found and try it, while a second Found collects the failure to return. The two
 * search functions run those and close the stream at once. The only state shared between calls is
 * the flag that swaps the last two folders for open_data_file.
 */
#include "data_search.h"

#include <cerrno>
#include <cstring>

#include "path_rules.h"
#include "platform/game_files.h"

namespace data_search {
namespace {
bool high_detail_first = false;

const char* const kImageExtensions[] = {"bmp", "pbm"};

// How much a failure says: an absent file least, a real fault most.
int weight(int error) {
    if (error == ENOENT || error == ENOTDIR)
        return 0;
    if (error == EISDIR || error == game_files::kNotRegularFile)
        return 1;
    return 2;
}

// Tries found->path; keeps the first weightiest failure in `best`.
bool try_candidate(Found* found, const char* mode, Found* best) {
    int error = 0;
    found->file = game_files::open_for_reading(found->path, mode, &error);
    if (found->file) {
        found->error = 0;
        return true;
    }
    // An error of 0 in best means no failure is recorded yet. The strict comparison keeps the
    // earlier of two equal weights; ENOENT, EACCES and EISDIR in that order weigh 0, 2 and 1, so
    // EACCES stays.
    if (best->error == 0 || weight(error) > weight(best->error)) {
        *best = *found;
        best->error = error;
    }
    return false;
}

bool form(Found* found, const char* folder, const char* name, const char* extension) {
    int n = extension ? std::snprintf(found->path, sizeof found->path, "%s/%s.%s", folder, name, extension)
                      : std::snprintf(found->path, sizeof found->path, "%s/%s", folder, name);
    return n >= 0 && static_cast<size_t>(n) < sizeof found->path;
}

Found refused(const char* name, int error) {
    Found found;
    found.file = nullptr;
    found.error = error;
    std::snprintf(found.path, sizeof found.path, "%s", name);
    return found;
}
}  // namespace

void set_high_detail_first(bool first) { high_detail_first = first; }

bool in_high_detail_folder(const char* path) {
    size_t n = sizeof kHighDetailFolder - 1;
    // The slash test keeps out folders that merely begin alike, such as wiidata2/a.bmp. path[n] is
    // readable because the n characters before it matched.
    return std::strncmp(path, kHighDetailFolder, n) == 0 && path[n] == '/';
}

Found open_data_file(const char* name, const char* mode) {
    if (!path_rules::path_allowed(name))
        return refused(name, kRefusedName);
    const char* folders[3] = {"base", high_detail_first ? kHighDetailFolder : "data",
                              high_detail_first ? "data" : kHighDetailFolder};
    Found found, best;
    best.error = 0;
    for (const char* folder : folders) {
        if (!form(&found, folder, name, nullptr))
            return refused(name, ENAMETOOLONG);
        if (try_candidate(&found, mode, &best))
            return found;
    }
    // The bare name cannot be cut here, since the loop has already fitted it behind a folder.
    std::snprintf(found.path, sizeof found.path, "%s", name);
    if (try_candidate(&found, mode, &best))
        return found;
    // When every candidate was absent, the caller gets back its own name and not the first
    // candidate, base/name.
    if (weight(best.error) == 0)
        return refused(name, best.error);
    best.file = nullptr;
    return best;
}

Found open_image_file(const char* name, bool high_detail) {
    if (!path_rules::path_allowed(name))
        return refused(name, kRefusedName);
    const char* folders[3] = {"base", kHighDetailFolder, "data"};
    Found found, best;
    best.error = 0;
    for (const char* folder : folders) {
        if (!high_detail && folder == folders[1])
            continue;
        for (const char* extension : kImageExtensions) {
            if (!form(&found, folder, name, extension))
                return refused(name, ENAMETOOLONG);
            if (try_candidate(&found, "rb", &best))
                return found;
        }
    }
    // ENOTDIR also weighs 0 and becomes ENOENT here, the value load_image reports as an image not
    // found.
    if (weight(best.error) == 0)
        return refused(name, ENOENT);
    best.file = nullptr;
    return best;
}

bool file_exists(const char* path) {
    int error;
    FILE* f = game_files::open_for_reading(path, "rb", &error);
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

std::string data_search(const char* name) {
    Found found = open_data_file(name, "rb");
    // A failed lookup gives the same result as a bare name that opened, so the caller cannot tell
    // the two apart.
    if (!found.file)
        return name;
    std::fclose(found.file);
    return found.path;
}

bool image_search(const char* name, bool high_detail, std::string* path) {
    Found found = open_image_file(name, high_detail);
    if (!found.file)
        return false;
    std::fclose(found.file);
    *path = found.path;
    return true;
}

const char* error_text(int error) {
    return error == kRefusedName ? path_rules::kRefusedMessage : game_files::error_text(error);
}
}  // namespace data_search
