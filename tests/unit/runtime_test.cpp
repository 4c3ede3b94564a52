/*
 * Builds SDL events by hand, passes them to runtime::handle_event and checks its result together
 * with the state it leaves in window, gfx and input. The result is true for the quit event and for
 * a press of Escape. The state carries over from one call to the next, so the order of events
 * within a test matters.
 */
#include "runtime.h"

#include <gtest/gtest.h>

#include "gfx.h"
#include "input.h"
#include "window.h"

namespace {
SDL_Event key(Uint8 type, SDLKey sym) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    return e;
}
SDL_Event active(Uint8 gain) {
    SDL_Event e{};
    e.type = SDL_ACTIVEEVENT;
    e.active.gain = gain;
    e.active.state = SDL_APPACTIVE;
    return e;
}
SDL_Event of_type(Uint8 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

class HandleEvent : public ::testing::Test {};
}  // namespace

TEST_F(HandleEvent, ActivationMattersOnlyInFullscreen) {
    window::set_active(true);
    EXPECT_FALSE(runtime::handle_event(active(0)));
    EXPECT_TRUE(window::is_active()) << "windowed: nothing changes";
    EXPECT_FALSE(gfx::fullscreen());
    gfx::set_fullscreen(true);
    runtime::handle_event(active(0));
    EXPECT_FALSE(window::is_active());
    runtime::handle_event(active(1));
    EXPECT_TRUE(window::is_active());
    runtime::handle_event(active(0));
    // The event before left the window inactive; an expose event alone makes it active again.
    EXPECT_FALSE(runtime::handle_event(of_type(SDL_VIDEOEXPOSE)));
    EXPECT_TRUE(window::is_active());
    EXPECT_TRUE(gfx::fullscreen());
}

TEST_F(HandleEvent, KeysQuitAndEscape) {
    input::set_key_bindings({{SDLK_ESCAPE, 12}, {SDLK_a, 2}});
    EXPECT_FALSE(runtime::handle_event(key(SDL_KEYDOWN, SDLK_a)));
    EXPECT_FALSE(runtime::handle_event(key(SDL_KEYUP, SDLK_a)));
    // The press stays recorded after the release, so both masks hold bit 2, value 4.
    EXPECT_EQ(input::pressed_buttons(), 1 << 2);
    EXPECT_EQ(input::released_buttons(), 1 << 2);
    EXPECT_TRUE(runtime::handle_event(key(SDL_KEYDOWN, SDLK_ESCAPE)));
    // Bit 2 is absent because its key was released; just bit 12, value 4096, is held.
    EXPECT_EQ(input::held_buttons(), 1 << 12) << "Escape's bindings apply first";
    EXPECT_FALSE(runtime::handle_event(key(SDL_KEYUP, SDLK_ESCAPE)));
    EXPECT_TRUE(runtime::handle_event(of_type(SDL_QUIT)));
    EXPECT_FALSE(runtime::handle_event(of_type(SDL_MOUSEMOTION)));
    EXPECT_FALSE(runtime::handle_event(of_type(SDL_JOYBUTTONDOWN)));
}
