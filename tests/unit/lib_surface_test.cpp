/*
 * Checks the pbm image functions and the methods of their images by running Lua chunks and then
 * reading both the script's globals and the SDL_Surface behind an image. Tests that touch files
 * first make a GameFolder and save small indexed bitmaps into it or write through the script. The
 * expected numbers follow from one relation: an image has two pixels per script unit at detail 1,
 * so a script sees half the pixel size.
 */
#include "lib_surface.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "image_fixture.h"

using image_fixture::GameFolder;
using image_fixture::make_indexed;
using image_fixture::ScriptState;

namespace {
class Surface : public ::testing::Test {
protected:
    void SetUp() override { image_fixture::ensure_video(); }
};

// One load and its outcome. A bitmap is enlarged by the whole factor taken from 2 / detail, never
// below 1: detail 0.5 gives 4, so 40x30 becomes 160x120 pixels and w() is 80. Detail 3 still gives
// 1. The high-detail file counts with twice the detail asked for, so its 80x60 pixels stay as they
// are and detail() gives 2. detail() drops the fraction: 1.5 reads as 1.
struct LoadCase {
    const char* call;
    bool high_detail_flag;
    int pixel_w, pixel_h;  // of the loaded surface
    double w, h, detail;
    bool from_high_detail;
};
// data/art is 40x30, wiidata/hd is 80x60 (and data/hd 40x30).
const LoadCase kLoads[] = {
    {"pbm.load('art')", false, 80, 60, 40, 30, 1, false},
    {"pbm.load('hd', 1)", true, 80, 60, 40, 30, 2, true},
    {"pbm.load('hd', 0.5, nil)", true, 160, 120, 80, 60, 0, false},  // nil: no high-detail folder
    {"pbm.load('hd')", false, 80, 60, 40, 30, 1, false},             // the flag is off
    {"pbm.load('art', 0.5)", false, 160, 120, 80, 60, 0, false},
    {"pbm.load('art', 1.5)", false, 40, 30, 20, 15, 1, false},
    {"pbm.load('art', 2)", false, 40, 30, 20, 15, 2, false},
    {"pbm.load('art', 3)", false, 40, 30, 20, 15, 3, false},
};

TEST_F(Surface, LoadSizesAndDetails) {
    GameFolder folder;
    SDL_Surface* art = make_indexed(40, 30);
    SDL_Surface* hd = make_indexed(80, 60);
    GameFolder::save(art, "data/art.bmp");
    // The same small picture under the name hd, so that the size of the result shows which folder
    // was read.
    GameFolder::save(art, "data/hd.bmp");
    GameFolder::save(hd, "wiidata/hd.bmp");
    SDL_FreeSurface(art);
    SDL_FreeSurface(hd);
    for (const auto& c : kLoads) {
        SCOPED_TRACE(c.call);
        // Set without a script state, so it is not tied to one; each row sets it anew, and the
        // last row leaves it off.
        lib_surface::set_high_detail(c.high_detail_flag);
        ScriptState s;
        ASSERT_EQ(s.run(std::string("img, hd = ") + c.call + " w, h, d = img:w(), img:h(), img:detail()"), "");
        SDL_Surface* surf = s.image("img")->surf;
        EXPECT_EQ(surf->w, c.pixel_w);
        EXPECT_EQ(surf->h, c.pixel_h);
        EXPECT_EQ(s.number("w"), c.w);
        EXPECT_EQ(s.number("h"), c.h);
        EXPECT_EQ(s.number("d"), c.detail);
        // Compares with a real boolean: a second result of nil would fail for the rows that expect
        // false.
        ASSERT_EQ(s.run("assert(hd == " + std::string(c.from_high_detail ? "true" : "false") + ")"), "");
        EXPECT_TRUE(surf->flags & SDL_SRCCOLORKEY);
    }
}

TEST_F(Surface, LoadWithTooSmallADetailIsAScriptError) {
    GameFolder folder;
    SDL_Surface* art = make_indexed(4, 3);
    GameFolder::save(art, "data/art.bmp");
    SDL_FreeSurface(art);
    ScriptState s;
    // Detail 0 would need an endless factor and 0.001 a factor of 2000, both beyond the limit of
    // 255.
    EXPECT_NE(s.run("pbm.load('art', 0)").find("too small"), std::string::npos);
    EXPECT_NE(s.run("pbm.load('art', 0.001)").find("too small"), std::string::npos);
    EXPECT_EQ(s.run("big = pbm.load('art', 2 / 255)"), "");  // factor 255 is the largest
    EXPECT_EQ(s.image("big")->surf->w, 4 * 255);
}

TEST_F(Surface, CreateDefaultsAndSizes) {
    ScriptState s;
    // Without arguments the image is 8x8 units, 16x16 pixels. For a width of 2.75 the 5.5 pixels
    // are cut to 5, not rounded to 6.
    ASSERT_EQ(s.run("a = pbm.create() w, h, d = a:w(), a:h(), a:detail() b = pbm.create(2.75, 1)"), "");
    SDL_Surface* a = s.image("a")->surf;
    EXPECT_EQ(a->w, 16);
    EXPECT_EQ(a->h, 16);
    EXPECT_EQ(a->format->BitsPerPixel, 8);
    // Unlike a loaded image, a created one has no colour key.
    EXPECT_FALSE(a->flags & SDL_SRCCOLORKEY);
    EXPECT_EQ(image_fixture::index_at(a, 15, 15), 0);
    EXPECT_EQ(s.number("w"), 8);
    EXPECT_EQ(s.number("h"), 8);
    EXPECT_EQ(s.number("d"), 1);
    EXPECT_EQ(s.image("b")->surf->w, 5);
    EXPECT_EQ(s.image("b")->surf->h, 2);
    // An empty image is allowed; negative, huge and NaN sizes are errors.
    EXPECT_EQ(s.run("z = pbm.create(0, 0)"), "");
    EXPECT_EQ(s.image("z")->surf->w, 0);
    for (const char* bad : {"pbm.create(-1)", "pbm.create(1, -0.5)", "pbm.create(9000)", "pbm.create(0/0)"})
        EXPECT_NE(s.run(bad).find("out of range"), std::string::npos) << bad;
}

TEST_F(Surface, PaletteMethodsAndTheirBounds) {
    ScriptState s;
    lib_surface::push_surface(s.L, make_indexed(4, 4), 1.0);
    lua_setglobal(s.L, "img");
    // Reads outside 0 to 255 give nil and such writes are ignored, also for 1e300 and NaN, which
    // fit no integer. Without arguments setColorIndex sets entry 1 to black.
    ASSERT_EQ(s.run("e255 = img:getColorIndex(255) e256 = img:getColorIndex(256) em1 = img:getColorIndex(-1)"
                    " img:setColorIndex(3, 0x123456) e3 = img:getColorIndex(3)"
                    " img:setColorIndex() e1 = img:getColorIndex(1)"
                    " img:setColorIndex(256, 0xFFFFFF) img:setColorIndex(-1, 0xFFFFFF)"
                    " huge = img:getColorIndex(1e300) img:setColorIndex(1e300, 1) img:setColorIndex(0/0, 1)"),
              "");
    EXPECT_EQ(s.number("e255"), 0xFF0007);  // (255, 0, 7)
    EXPECT_TRUE(s.is_nil("e256"));
    EXPECT_TRUE(s.is_nil("em1"));
    EXPECT_TRUE(s.is_nil("huge"));
    EXPECT_EQ(s.number("e3"), 0x123456);
    EXPECT_EQ(s.number("e1"), 0);
    SDL_Surface* surf = s.image("img")->surf;
    // Had the write to -1 wrapped round to 255, this green would now be 255.
    EXPECT_EQ(surf->format->palette->colors[255].g, 0);
    EXPECT_EQ(surf->format->palette->colors[0].g, 255);
    EXPECT_NE(s.run("img:getColorIndex()"), "");  // the index is required

    // A surface without a palette answers nothing and changes nothing.
    lib_surface::push_surface(s.L, SDL_CreateRGBSurface(0, 2, 2, 32, 0xFF0000, 0xFF00, 0xFF, 0), 1.0);
    lua_setglobal(s.L, "rgb");
    ASSERT_EQ(s.run("c = rgb:getColorIndex(0) rgb:setColorIndex(0, 5)"), "");
    EXPECT_TRUE(s.is_nil("c"));
}

TEST_F(Surface, MethodsOnAReleasedSurfaceDoNothing) {
    ScriptState s;
    // Calling __gc by hand releases the surface while the script still holds the image; the second
    // call must find nothing left to free.
    ASSERT_EQ(s.run("a = pbm.create() a:__gc() a:__gc()"
                    " w, d, c, p = a:w(), a:detail(), a:getColorIndex(0), a:getPixels()"
                    " a:setColorIndex(1, 2) a:save('x.bmp') screen.draw(a)"),
              "");
    EXPECT_TRUE(s.is_nil("w"));
    EXPECT_TRUE(s.is_nil("d"));
    EXPECT_TRUE(s.is_nil("c"));
    EXPECT_TRUE(s.is_nil("p"));
    EXPECT_EQ(s.image("a"), nullptr);
    // A value of another type is an error, whereas a released image is accepted and answers nil.
    // The dot call passes the table as self.
    EXPECT_NE(s.run("pbm.create().w({})").find("SDL_Surface expected"), std::string::npos);
}

TEST_F(Surface, SaveWritesABitmapThatReadsBack) {
    GameFolder folder;
    ScriptState s;
    lib_surface::push_surface(s.L, make_indexed(6, 5), 1.0);
    lua_setglobal(s.L, "img");
    // A successful save returns true; one that cannot open its file returns no value at all,
    // rather than raising an error.
    ASSERT_EQ(s.run("img:setColorIndex(9, 0xABCDEF) assert(img:save('out.bmp') == true)"
                    " assert(select('#', img:save('no/such/dir.bmp')) == 0)"),
              "");
    EXPECT_FALSE(std::filesystem::exists("out.bmp")) << "saves go under base/";
    // Read back with SDL itself, so a mistake shared by the library's own load and save could not
    // hide.
    SDL_Surface* back = SDL_LoadBMP("base/out.bmp");
    ASSERT_TRUE(back);
    SDL_Surface* orig = s.image("img")->surf;
    ASSERT_EQ(back->w, 6);
    ASSERT_EQ(back->h, 5);
    ASSERT_EQ(back->format->BitsPerPixel, 8);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(image_fixture::index_at(back, x, y), image_fixture::index_at(orig, x, y));
    // Red and blue differ in 0xABCDEF, so swapped channels would show.
    EXPECT_EQ(back->format->palette->colors[9].r, 0xAB);
    EXPECT_EQ(back->format->palette->colors[9].b, 0xEF);
    SDL_FreeSurface(back);

    // Parent folders, absolute paths, drive letters, percent signs and backslashes are refused
    // with an error. Lua unescapes the last name once more, so the library sees a single leading
    // backslash.
    for (const char* bad : {"../up.bmp", "/tmp/abs.bmp", "C:x.bmp", "a%b.bmp", "\\\\x.bmp"})
        EXPECT_NE(
            s.run(std::string("img:save('") + bad + "')").find("No reverse or absolute folder navigation please."),
            std::string::npos)
            << bad;
    // The refusal has to come before the file is created.
    EXPECT_EQ(std::fopen("/tmp/abs.bmp", "rb"), nullptr);
}
}  // namespace
