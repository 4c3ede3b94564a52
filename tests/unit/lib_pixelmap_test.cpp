#include "lib_pixelmap.h"

#include <gtest/gtest.h>

#include "image_fixture.h"

using image_fixture::index_at;
using image_fixture::ScriptState;

namespace {
class PixelMap : public ::testing::Test {
protected:
    void SetUp() override { image_fixture::ensure_video(); }
    // A zeroed 8-bit surface (20x12 by default) in global `img` at `detail`.
    SDL_Surface* give_image(ScriptState& s, double detail, int w = 20, int h = 12) {
        SDL_Surface* surf = SDL_CreateRGBSurface(0, w, h, 8, 0, 0, 0, 0);
        lib_surface::push_surface(s.L, surf, detail);
        lua_setglobal(s.L, "img");
        return surf;
    }
    // The surface pixels that differ from 0, as "x,y=v " in row order.
    static std::string written(const SDL_Surface* surf) {
        std::string out;
        for (int y = 0; y < surf->h; ++y)
            for (int x = 0; x < surf->w; ++x)
                if (int v = index_at(surf, x, y))
                    out += std::to_string(x) + "," + std::to_string(y) + "=" + std::to_string(v) + " ";
        return out;
    }
};

struct BlockCase {
    double detail;
    int w, h;
    const char* calls;  // on map m
    const char* pixels;
};
const BlockCase kBlocks[] = {
    {1, 20, 12, "m = img:getPixels() m:setColorIndex(3, 2, 7)", "6,4=7 7,4=7 6,5=7 7,5=7 "},
    {2, 20, 12, "m = img:getPixels() m:setColorIndex(3, 2, 7)", "3,2=7 "},
    // 2 / 1.5: coordinates scale by 1.33 before truncation, blocks are 2x2.
    {1.5, 20, 12, "m = img:getPixels() m:setColorIndex(3, 2, 9)", "4,2=9 5,2=9 4,3=9 5,3=9 "},
    {1, 20, 12, "m = img:getPixels(5, 1) m:setColorIndex(0, 0, 300)", "10,2=44 11,2=44 10,3=44 11,3=44 "},
    {1, 20, 12, "m = img:getPixels() m:setColorIndex()", ""},  // index 0 at (0, 0)
    {1, 20, 12, "m = img:getPixels() m:setColorIndex(10, 0, 1) m:setColorIndex(-1, 0, 1) m:setColorIndex(0, 6, 1)", ""},
    // A block at the right and bottom edges is cut there.
    {1, 21, 13, "m = img:getPixels() m:setColorIndex(10, 6, 1)", "20,12=1 "},
    {0, 20, 12, "m = img:getPixels() m:setColorIndex(0, 0, 1) m:setColorIndex(1, 1, 1)", ""},  // scale infinite
};

TEST_F(PixelMap, BlockWrites) {
    for (const auto& c : kBlocks) {
        SCOPED_TRACE(testing::Message() << "detail " << c.detail << ": " << c.calls);
        ScriptState s;
        SDL_Surface* surf = give_image(s, c.detail, c.w, c.h);
        ASSERT_EQ(s.run(std::string(c.calls) + " m:finish()"), "");
        EXPECT_EQ(written(surf), c.pixels);
    }
    // A huge block is cut at both edges.
    ScriptState s;
    SDL_Surface* surf = give_image(s, 1e-6);
    ASSERT_EQ(s.run("m = img:getPixels() m:setColorIndex(0, 0, 1) m:finish()"), "");
    for (int y = 0; y < surf->h; ++y)
        for (int x = 0; x < surf->w; ++x)
            ASSERT_EQ(index_at(surf, x, y), 1) << x << "," << y;
}

TEST_F(PixelMap, ReadsBackWhatWasWritten) {
    ScriptState s;
    SDL_Surface* surf = give_image(s, 1);
    SDL_Color colours[2] = {{0, 0, 0, 0}, {0x12, 0x34, 0x56, 0}};
    SDL_SetColors(surf, colours, 0, 2);
    ASSERT_EQ(s.run("m = img:getPixels() m:setColorIndex(3, 2, 7) a = m:getColorIndex(3, 2)"
                    " b = m:getColorIndex(9, 5) c = m:getColorIndex(10, 0) d = m:getColorIndex(0, -1)"
                    " o = img:getPixels(5, 1) o:setColorIndex(0, 0, 1) e = m:getColorIndex(5, 1)"
                    " f = o:getColorIndex() rgb = m:getRGB(1) none = m:getRGB(256) neg = m:getRGB(-1)"
                    " far = m:getColorIndex(1e300, 0) m:setColorIndex(-1e300, 1e300, 1) nan = m:getRGB(0/0)"
                    " o:finish() m:finish()"),
              "");
    EXPECT_EQ(s.number("a"), 7);
    EXPECT_EQ(s.number("b"), 0);
    EXPECT_TRUE(s.is_nil("c"));  // px equal to the width
    EXPECT_TRUE(s.is_nil("d"));
    EXPECT_EQ(s.number("e"), 1);
    EXPECT_EQ(s.number("f"), 1);
    EXPECT_EQ(s.number("rgb"), 0x123456);
    EXPECT_TRUE(s.is_nil("none"));
    EXPECT_TRUE(s.is_nil("neg"));
    EXPECT_TRUE(s.is_nil("far"));
    EXPECT_TRUE(s.is_nil("nan"));
    EXPECT_NE(s.run("img:getPixels():getRGB()"), "");  // the index is required on an open map
}

TEST_F(PixelMap, FractionalCoordinatesRoundToTheNearest) {
    ScriptState s;
    SDL_Surface* surf = give_image(s, 1);
    ASSERT_EQ(s.run("m = img:getPixels() m:setColorIndex(0, 0, 9) m:setColorIndex(0.7, 1.5, 5)"
                    " m:setColorIndex(2.5, 0.4, 6) a = m:getColorIndex(0.7, 0) b = m:getColorIndex(0.4, 0)"
                    " m:finish()"),
              "");
    EXPECT_EQ(index_at(surf, 2, 4), 5);  // (1, 2): 1.5 is a tie and goes to 2
    EXPECT_EQ(index_at(surf, 4, 0), 6);  // (2, 0)
    EXPECT_EQ(s.number("a"), 0);         // pixel (1, 0), not pixel 0
    EXPECT_EQ(s.number("b"), 9);
}

TEST_F(PixelMap, NestedLocksAndFinishingTwice) {
    ScriptState s;
    SDL_Surface* surf = give_image(s, 1);
    ASSERT_EQ(s.run("a = img:getPixels() b = img:getPixels()"), "");
    EXPECT_EQ(surf->locked, 2);
    ASSERT_EQ(s.run("a:finish() a:finish() a:setColorIndex(0, 0, 5) x = a:getColorIndex() y = a:getRGB()"), "");
    EXPECT_EQ(surf->locked, 1);
    EXPECT_EQ(index_at(surf, 0, 0), 0);
    EXPECT_TRUE(s.is_nil("x"));
    EXPECT_TRUE(s.is_nil("y"));
    ASSERT_EQ(s.run("b = nil collectgarbage()"), "");  // the finaliser finishes a dropped map
    EXPECT_EQ(surf->locked, 0);
}

TEST_F(PixelMap, KeepsItsSurfaceAlive) {
    ScriptState s;
    SDL_Surface* surf = give_image(s, 1);
    ASSERT_EQ(s.run("m = img:getPixels() img = nil collectgarbage() collectgarbage()"
                    " m:setColorIndex(1, 1, 3) v = m:getColorIndex(1, 1)"),
              "");
    EXPECT_EQ(s.number("v"), 3);
    EXPECT_EQ(index_at(surf, 2, 2), 3);  // still the same, live surface
    ASSERT_EQ(s.run("m:finish() m = nil collectgarbage()"), "");

    // A surface released by hand while a map is open stays until the map ends,
    // and a state closed with both still open releases each once.
    ASSERT_EQ(s.run("img2 = pbm.create(4, 4) m2 = img2:getPixels() img2:__gc() m2:setColorIndex(0, 0, 1)"
                    " k = m2:getColorIndex(0, 0) keep = img2:getPixels()"),
              "");
    EXPECT_EQ(s.number("k"), 1);
    EXPECT_TRUE(s.is_nil("keep"));
    ASSERT_EQ(s.run("a = pbm.create() open1 = a:getPixels() open2 = a:getPixels()"), "");
}

TEST_F(PixelMap, WiderPixelsAnswerNothing) {
    ScriptState s;
    SDL_Surface* surf = SDL_CreateRGBSurface(0, 4, 4, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    lib_surface::push_surface(s.L, surf, 1.0);
    lua_setglobal(s.L, "img");
    ASSERT_EQ(s.run("m = img:getPixels() m:setColorIndex(0, 0, 9) v = m:getColorIndex(0, 0) c = m:getRGB(0)"
                    " m:finish()"),
              "");
    EXPECT_TRUE(s.is_nil("v"));
    EXPECT_TRUE(s.is_nil("c"));
    EXPECT_EQ(image_fixture::pixel32(surf, 0, 0), 0u);
}
// An allocator that fails the `fail_at`-th growing request from now on (0 is
// the next), then lets everything through.
struct FailingAllocator {
    lua_Alloc real;
    void* real_data;
    int fail_at;
    static void* alloc(void* data, void* block, size_t old_size, size_t new_size) {
        auto* a = static_cast<FailingAllocator*>(data);
        if (new_size > old_size && a->fail_at >= 0 && a->fail_at-- == 0)
            return nullptr;
        return a->real(a->real_data, block, old_size, new_size);
    }
};

// A memory error at any point of opening a map loses nothing: the sanitizer
// build reports a record or a lock that nothing will release.
TEST_F(PixelMap, MemoryErrorWhileOpeningLosesNothing) {
    ScriptState s;
    SDL_Surface* surf = give_image(s, 1);
    ASSERT_EQ(s.run("function open() m = img:getPixels() end"), "");
    FailingAllocator failing{nullptr, nullptr, -1};
    failing.real = lua_getallocf(s.L, &failing.real_data);
    lua_setallocf(s.L, FailingAllocator::alloc, &failing);
    bool opened = false;
    for (int k = 0; k < 100 && !opened; ++k) {
        SCOPED_TRACE(k);
        lua_getglobal(s.L, "open");
        failing.fail_at = k;
        int status = lua_pcall(s.L, 0, 0, 0);
        failing.fail_at = -1;
        if (status == 0) {
            opened = true;
        } else {
            EXPECT_STREQ(lua_tostring(s.L, -1), "not enough memory");
            lua_pop(s.L, 1);
        }
        lua_gc(s.L, LUA_GCCOLLECT, 0);
        if (!opened) {
            EXPECT_EQ(surf->locked, 0u) << "a failed open leaves the surface unlocked";
        }
    }
    EXPECT_TRUE(opened);
    ASSERT_EQ(s.run("m:finish()"), "");
    lua_setallocf(s.L, failing.real, failing.real_data);
}
}  // namespace
