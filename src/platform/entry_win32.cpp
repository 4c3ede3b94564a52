// The process entry on Windows: hands the module instance to SDL and ignores
// the command line and the show-window value.
#include <windows.h>

#include <SDL.h>

#include "main.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    SDL_SetModuleHandle(instance);
    return game_main();
}
