/*
 * Turns key events into bit masks, where bit n stands for button n, and counts how long each
 * button is held. Key events update the masks, count_held_frames then adds one to each held
 * button, and end_input_frame closes the frame by clearing the press and release masks.
 */
#include "input.h"

#include <utility>

namespace input {
const char* const kButtonNames[kButtonCount] = {"UP",         "DOWN",       "LEFT",  "RIGHT", "JUMP",  "SHOOT",
                                                "PREVWEAPON", "NEXTWEAPON", "ITEMS", "MAP",   "CHECK", "OK",
                                                "QUIT",       "CHAT",       "LOG",   "SCORE"};

namespace {
std::vector<KeyBinding> key_bindings;
uint16_t held = 0;
uint16_t pressed = 0;
uint16_t released = 0;
uint8_t hold_count[kButtonCount] = {};

// Bindings to indices of 16 and more are kept but change no mask.
uint16_t button_mask(uint8_t button) { return button < kButtonCount ? static_cast<uint16_t>(1u << button) : 0; }

}  // namespace

void set_key_bindings(std::vector<KeyBinding> bindings) { key_bindings = std::move(bindings); }

void button_key_down(int32_t sym) {
    // There is no break at a match, so one key can press several buttons.
    for (const auto& b : key_bindings)
        if (b.key == sym) {
            pressed |= button_mask(b.button);
            held |= button_mask(b.button);
        }
}

void button_key_up(int32_t sym) {
    for (const auto& b : key_bindings)
        if (b.key == sym) {
            released |= button_mask(b.button);
            // For index 16 the mask is 0 and its complement 0xFFFF, which leaves held unchanged.
            held &= static_cast<uint16_t>(~button_mask(b.button));
        }
}

void count_held_frames() {
    for (int b = 0; b < kButtonCount; b++)
        if (held & (1u << b))
            hold_count[b]++;
}

// Counts survive the key-up until this call, so hold_frames still tells the length of a hold while
// its released bit is set.
void end_input_frame() {
    for (int b = 0; b < kButtonCount; b++)
        if (released & (1u << b))
            hold_count[b] = 0;
    pressed = 0;
    released = 0;
}

void reset() {
    held = pressed = released = 0;
    for (auto& c : hold_count)
        c = 0;
}

uint16_t held_buttons() { return held; }
uint16_t pressed_buttons() { return pressed; }
uint16_t released_buttons() { return released; }
uint8_t hold_frames(int button) { return button >= 0 && button < kButtonCount ? hold_count[button] : 0; }
}  // namespace input
