/*
 * Adapts a C stream to SDL's stream callbacks. wrap stores the FILE in the SDL_RWops beside four
 * callbacks, and each callback gets it back through stream(). Ownership travels in the type field,
 * which close consults.
 */
#include "sdl_file.h"

namespace sdl_file {
namespace {
FILE* stream(SDL_RWops* rw) { return static_cast<FILE*>(rw->hidden.unknown.data1); }

int SDLCALL seek(SDL_RWops* rw, int offset, int whence) {
    if (std::fseek(stream(rw), offset, whence) != 0)
        return -1;
    long at = std::ftell(stream(rw));
    return at < 0 || at > 0x7FFFFFFF ? -1 : static_cast<int>(at);
}

int SDLCALL read(SDL_RWops* rw, void* data, int size, int count) {
    if (size <= 0 || count <= 0)
        return 0;
    size_t got = std::fread(data, static_cast<size_t>(size), static_cast<size_t>(count), stream(rw));
    // Counts whole items: 22 remaining bytes read as 4-byte items give 5. An error after some
    // items still reports those; -1 means none arrived.
    return got == 0 && std::ferror(stream(rw)) ? -1 : static_cast<int>(got);
}

int SDLCALL write(SDL_RWops* rw, const void* data, int size, int count) {
    if (size <= 0 || count <= 0)
        return 0;
    size_t put = std::fwrite(data, static_cast<size_t>(size), static_cast<size_t>(count), stream(rw));
    return put == static_cast<size_t>(count) ? count : -1;
}

int SDLCALL close(SDL_RWops* rw) {
    int status = 0;
    // A failed close is reported, yet the SDL_RWops is freed either way.
    if (rw->type == 1 && std::fclose(stream(rw)) != 0)
        status = -1;
    SDL_FreeRW(rw);
    return status;
}
}  // namespace

SDL_RWops* wrap(FILE* file, bool owns_file) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw)
        return nullptr;
    rw->seek = seek;
    rw->read = read;
    rw->write = write;
    rw->close = close;
    rw->type = owns_file ? 1 : 0;
    rw->hidden.unknown.data1 = file;
    return rw;
}
}  // namespace sdl_file
