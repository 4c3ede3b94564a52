#include "lib_screen.h"

#include <gtest/gtest.h>

#include "image_fixture.h"

using image_fixture::pixel32;
using image_fixture::ScriptState;

namespace {
constexpr Uint32 kBackground = 0x000001;

// A 100x50-pixel image (50x25 units) whose every pixel is distinct: (x, y, 77).
SDL_Surface* make_numbered() {
    SDL_Surface* s = SDL_CreateRGBSurface(0, 100, 50, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] = static_cast<Uint32>(x) << 16 | y << 8 | 77;
    return s;
}

// How many pixels of two 32-bit surfaces of one size differ.
int differing_pixels(SDL_Surface* a, SDL_Surface* b) {
    int differing = 0;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x)
            differing += pixel32(a, x, y) != pixel32(b, x, y);
    return differing;
}

class Screen : public ::testing::Test {
protected:
    void SetUp() override {
        image_fixture::ensure_video();
        gfx::set_video_mode();
        screen = gfx::logical_screen();
        ASSERT_EQ(screen->format->Rmask, 0xFF0000u);
        ASSERT_EQ(screen->format->BytesPerPixel, 4);
        lib_screen::clear(screen, kBackground);
    }
    // Every screen pixel: the wrapped image pixel where the request covers
    // it on a seamless grid, the background elsewhere.
    void expect_seamless(const lib_screen::TileRequest& r) {
        for (int y = 0; y < screen->h; ++y)
            for (int x = 0; x < screen->w; ++x) {
                long rx = x - r.dst_x, ry = y - r.dst_y;
                Uint32 want = kBackground;
                if (rx >= 0 && rx < r.src_w && ry >= 0 && ry < r.src_h)
                    want = static_cast<Uint32>((r.src_x + rx) % 100) << 16 | ((r.src_y + ry) % 50) << 8 | 77;
                ASSERT_EQ(pixel32(screen, x, y), want) << "at " << x << "," << y;
            }
    }
    SDL_Surface* screen = nullptr;
};

struct TileCase {
    const char* src;  // Lua table text, or nil
    const char* dst;
    lib_screen::TileRequest request;  // in pixels
    int blits;
};
const TileCase kTiles[] = {
    {"nil", "nil", {0, 0, 100, 50, 0, 0}, 1},
    {"{0, 0, 160, 25}", "{0, 0}", {0, 0, 320, 50, 0, 0}, 4},
    {"{30, 0, 50, 25}", "nil", {60, 0, 100, 50, 0, 0}, 2},
    {"{-10, 0, 20, 10}", "nil", {80, 0, 40, 20, 0, 0}, 2},
    {"{75, 0, 10, 10}", "nil", {50, 0, 20, 20, 0, 0}, 1},
    {"{10, 10}", "nil", {20, 20, 200, 100, 0, 0}, 9},  // no size: twice the image's
    {"{}", "{3}", {0, 0, 200, 100, 6, 0}, 4},
    {"{0.75, 0, 10.6, 5}", "nil", {1, 0, 21, 10, 0, 0}, 1},
    {"nil", "{5, 5.9}", {0, 0, 100, 50, 10, 11}, 1},
    {"'ignored'", "7", {0, 0, 100, 50, 0, 0}, 1},
    // From a negative destination the first column is off screen and the
    // next ones stay on the grid: no seam at the left edge.
    {"{30, 0, 100, 25}", "{-20, 0}", {60, 0, 200, 50, -40, 0}, 2},
    {"{30, 10, 100, 40}", "{-20, -7}", {60, 20, 200, 80, -40, -14}, 4},
    {"{0, 0, 100, 100}", "{300, 230}", {0, 0, 200, 200, 600, 460}, 1},
    {"{0, 0, 32767, 10}", "{-30000, 100}", {0, 0, 65534, 20, -60000, 200}, 7},
    {"{0, 0, 32768.5, 10}", "nil", {0, 0, 1, 20, 0, 0}, 1},  // sizes keep their low 16 bits
};

TEST_F(Screen, TilingCases) {
    SDL_Surface* image = make_numbered();
    for (const auto& c : kTiles) {
        SCOPED_TRACE(testing::Message() << "src " << c.src << " dst " << c.dst);
        lib_screen::clear(screen, kBackground);
        EXPECT_EQ(lib_screen::draw_tiled(screen, image, c.request), c.blits);
        expect_seamless(c.request);

        ScriptState s;
        lib_surface::push_surface(s.L, SDL_ConvertSurface(image, image->format, 0), 1.0);
        lua_setglobal(s.L, "img");
        lib_screen::clear(screen, kBackground);
        ASSERT_EQ(s.run(std::string("screen.draw(img, ") + c.src + ", " + c.dst + ")"), "");
        expect_seamless(c.request);
    }
    SDL_FreeSurface(image);
}

TEST_F(Screen, KeyedLockedAndEmptyImages) {
    ScriptState s;
    SDL_Surface* keyed = image_fixture::make_indexed(8, 8);
    SDL_SetColorKey(keyed, SDL_SRCCOLORKEY | SDL_RLEACCEL, 0);
    lib_surface::push_surface(s.L, keyed, 1.0);
    lua_setglobal(s.L, "img");
    ASSERT_EQ(s.run("screen.draw(img)"), "");
    EXPECT_EQ(pixel32(screen, 0, 0), kBackground);  // index 0: transparent
    EXPECT_EQ(pixel32(screen, 1, 0), 0x01FE07u);    // index 1: (1, 254, 7)

    lib_screen::clear(screen, kBackground);
    ASSERT_EQ(s.run("map = img:getPixels() screen.draw(img)"), "");
    EXPECT_EQ(pixel32(screen, 1, 0), kBackground);  // locked: nothing drawn
    ASSERT_EQ(s.run("map:finish() screen.draw(img)"), "");
    EXPECT_EQ(pixel32(screen, 1, 0), 0x01FE07u);

    lib_screen::clear(screen, kBackground);
    ASSERT_EQ(s.run("screen.draw(pbm.create(0, 3), {0, 0, 100, 100}) screen.draw(pbm.create(2, 0))"), "");
    EXPECT_EQ(pixel32(screen, 0, 0), kBackground);
    EXPECT_NE(s.run("screen.draw(img, {'x'})"), "");
    EXPECT_NE(s.run("screen.draw({})").find("SDL_Surface expected"), std::string::npos);
}

// An 8-bit image is drawn from its display-format copy: every request, before
// and after palette changes and PixelMap writes, gives the pixels of a blit
// of the 8-bit surface itself. An image with a pixel of another index in its
// key's colour gets no copy (the copy could not keep that pixel opaque).
TEST_F(Screen, DisplayCopyDrawsWhatTheSurfaceWould) {
    ScriptState s;
    SDL_Surface* keyed = image_fixture::make_indexed(37, 23);
    SDL_SetColorKey(keyed, SDL_SRCCOLORKEY | SDL_RLEACCEL, 0);
    lib_surface::push_surface(s.L, keyed, 1.0);
    lua_setglobal(s.L, "img");
    lib_surface::push_surface(s.L, image_fixture::make_indexed(16, 16), 1.0);
    lua_setglobal(s.L, "plain");
    SDL_Surface* reference = SDL_CreateRGBSurface(0, screen->w, screen->h, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    const lib_screen::TileRequest requests[] = {
        {0, 0, 37, 23, 0, 0}, {3, 5, 30, 11, 17, 9}, {10, 2, 200, 90, -20, -7}, {0, 0, 37, 23, 620, 470}};
    auto expect_same = [&](const char* global, const char* when) {
        image::Image* image = s.image(global);
        for (const auto& r : requests) {
            SCOPED_TRACE(std::string(global) + " " + when + " at " + std::to_string(r.dst_x));
            lib_screen::clear(screen, kBackground);
            lib_screen::clear(reference, kBackground);
            lib_screen::draw_tiled(screen, image::drawable(image, screen), r);
            lib_screen::draw_tiled(reference, image->surf, r);
            EXPECT_EQ(differing_pixels(screen, reference), 0);
        }
    };
    expect_same("img", "as loaded");
    EXPECT_NE(s.image("img")->display_copy, nullptr);
    ASSERT_EQ(s.run("img:setColorIndex(7, 0x123456) img:setColorIndex(0, 0xFFFFFF)"), "");
    expect_same("img", "after setColorIndex");
    ASSERT_EQ(s.run("m = img:getPixels() for i = 0, 9 do m:setColorIndex(i, i, 7) end m:finish()"), "");
    expect_same("img", "after PixelMap writes");
    expect_same("plain", "unkeyed");
    ASSERT_EQ(s.run("img:setColorIndex(50, 0xFFFFFF)"), "");  // the key's colour twice
    expect_same("img", "with the key's colour twice");
    EXPECT_EQ(s.image("img")->display_copy, nullptr);
    ASSERT_EQ(s.run("img:setColorIndex(50, 0xFFFFFE)"), "");
    expect_same("img", "with the key's colour once again");
    EXPECT_NE(s.image("img")->display_copy, nullptr);
    // Only the indices the pixels hold count: an enlarged image's palette
    // has many unused entries of the key's colour.
    ASSERT_EQ(s.run("img:setColorIndex(200, 0xFFFFFF)"), "");
    expect_same("img", "with the key's colour at an unused index");
    EXPECT_NE(s.image("img")->display_copy, nullptr);
    ASSERT_EQ(s.run("m = img:getPixels() m:setColorIndex(2, 1, 200) m:finish()"), "");
    expect_same("img", "once a pixel holds that index");
    EXPECT_EQ(s.image("img")->display_copy, nullptr);

    // The script's own path draws from the copy too, and a new palette shows at once.
    lib_screen::clear(screen, kBackground);
    ASSERT_EQ(s.run("screen.draw(img) img:setColorIndex(5, 0x0A0B0C) screen.draw(img)"), "");
    EXPECT_EQ(pixel32(screen, 5, 0), 0x0A0B0Cu);
    SDL_FreeSurface(reference);
}

// Images of other formats than the screen's are drawn from a copy too, when
// it skips the same pixels: black is the key, and a pixel whose unused bits
// are set is not the key, but its copy would be.
TEST_F(Screen, DisplayCopyOfOtherFormats) {
    struct Format {
        const char* name;
        int bits;
        Uint32 r, g, b;
        Uint32 unused;  // set in every pixel
        bool copied;
    };
    const Format kFormats[] = {
        {"24-bit", 24, 0xFF0000, 0xFF00, 0xFF, 0, true},
        {"24-bit BGR", 24, 0xFF, 0xFF00, 0xFF0000, 0, true},
        {"16-bit", 16, 0xF800, 0x7E0, 0x1F, 0, true},
        {"15-bit", 15, 0x7C00, 0x3E0, 0x1F, 0x8000, false},
        {"32-bit BGR", 32, 0xFF, 0xFF00, 0xFF0000, 0, true},
        {"32-bit, unused byte set", 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, false},
        {"32-bit as the screen", 32, 0xFF0000, 0xFF00, 0xFF, 0, false},  // SDL encodes it itself
    };
    SDL_Surface* reference = SDL_CreateRGBSurface(0, screen->w, screen->h, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    for (const auto& f : kFormats) {
        SCOPED_TRACE(f.name);
        SDL_Surface* s = SDL_CreateRGBSurface(0, 29, 17, f.bits, f.r, f.g, f.b, 0);
        ASSERT_NE(s, nullptr);
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                // Black (the key) around a disc of colours, near-blacks included.
                int dx = 2 * x - 28, dy = 2 * y - 16;
                Uint8 v = static_cast<Uint8>(x * 9 + y);
                Uint32 pixel = dx * dx + dy * dy > 200 ? 0 : SDL_MapRGB(s->format, v, x % 3, y % 5);
                pixel |= f.unused;
                auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
                for (int i = 0; i < s->format->BytesPerPixel; ++i)
                    row[i] = static_cast<Uint8>(pixel >> (8 * i));
            }
        SDL_SetColorKey(s, SDL_SRCCOLORKEY | SDL_RLEACCEL, SDL_MapRGB(s->format, 0, 0, 0));
        ScriptState state;
        lib_surface::push_surface(state.L, s, 1.0);
        lua_setglobal(state.L, "img");
        image::Image* image = state.image("img");
        const lib_screen::TileRequest r = {0, 0, 29, 17, 5, 3};
        lib_screen::clear(screen, kBackground);
        lib_screen::clear(reference, kBackground);
        EXPECT_EQ(image::drawable(image, screen), image->surf);  // the first draw: no copy yet
        lib_screen::draw_tiled(screen, image::drawable(image, screen), r);
        EXPECT_EQ(image->display_copy != nullptr, f.copied);
        lib_screen::draw_tiled(reference, image->surf, r);
        EXPECT_EQ(differing_pixels(screen, reference), 0);
    }
    SDL_FreeSurface(reference);
}

TEST_F(Screen, Clear) {
    ScriptState s;
    ASSERT_EQ(s.run("screen.clear(16711680)"), "");
    EXPECT_EQ(pixel32(screen, 639, 479), 0xFF0000u);
    ASSERT_EQ(s.run("screen.clear()"), "");
    EXPECT_EQ(pixel32(screen, 0, 0), 0u);
    EXPECT_NE(s.run("screen:clear()").find("number expected"), std::string::npos);
}
}  // namespace
