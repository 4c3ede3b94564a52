// runtime.h: the byte of flags shared by the core and the graphics modules.
#pragma once
#include <cstdint>

enum : uint8_t {
    FLAG_FULLSCREEN = 0x01,
    FLAG_ACTIVE = 0x02,       // the game is drawn and paced by polling
    FLAG_HIGH_DETAIL = 0x04,  // image lookup includes wiidata
};

extern uint8_t runtime_flags;
