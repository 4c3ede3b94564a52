/*
 * Checks how gfx enlarges, loads and presents images, against pixels worked out from coordinates
 * or by a plain second method. Most surfaces come from make_indexed, whose index at (x, y) follows
 * from the position, so results can be computed rather than stored. The scale and the screen
 * surfaces live inside gfx, not in the fixture; the presentation test sets the scale first and
 * then the video mode, which gives surfaces of that size. Fatal paths run in a child process
 * through EXPECT_EXIT.
 */
#include "gfx.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "image_fixture.h"

using image_fixture::GameFolder;
using image_fixture::index_at;
using image_fixture::make_indexed;

namespace {
// Frees the surface also when a failed ASSERT returns from the test early.
struct FreeSurface {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, FreeSurface>;

class Gfx : public ::testing::Test {
protected:
    void SetUp() override { image_fixture::ensure_video(); }
};

TEST_F(Gfx, EnlargesTwoByOneByThree) {
    // The source row is the two indices 0 and 1. Column x of the result comes from source column x
    // / 3, so columns 0 to 2 show 0 and columns 3 to 5 show 1, in each of the three rows.
    SurfacePtr source(make_indexed(2, 1));
    SurfacePtr big(gfx::upscale_surface(source.get(), 3));
    ASSERT_TRUE(big);
    EXPECT_EQ(big->w, 6);
    EXPECT_EQ(big->h, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(index_at(big.get(), x, y), x < 3 ? 0 : 1) << x << "," << y;
}

TEST_F(Gfx, EnlargementCarriesPaletteAndColourKey) {
    SurfacePtr source(make_indexed(4, 3));
    SDL_SetColorKey(source.get(), SDL_SRCCOLORKEY, 5);
    for (uint8_t factor : {1, 2}) {
        SCOPED_TRACE(factor);
        SurfacePtr big(gfx::upscale_surface(source.get(), factor));
        ASSERT_TRUE(big);
        // Factor 1 must make a new surface too: source and big each free their own, and one shared
        // pointer would be freed twice.
        ASSERT_NE(big.get(), source.get());
        EXPECT_EQ(big->w, 4 * factor);
        ASSERT_TRUE(big->format->palette);
        ASSERT_EQ(big->format->palette->ncolors, 256);
        EXPECT_EQ(std::memcmp(big->format->palette->colors, source->format->palette->colors, 256 * sizeof(SDL_Color)),
                  0);
        EXPECT_TRUE(big->flags & SDL_SRCCOLORKEY);
        EXPECT_EQ(big->format->colorkey, 5u);
    }
    SurfacePtr plain(make_indexed(4, 3));
    SurfacePtr copy(gfx::upscale_surface(plain.get(), 1));
    EXPECT_FALSE(copy->flags & SDL_SRCCOLORKEY);
    // Factor 0 yields an empty surface, not null. Null is the answer to a null source and to a
    // result too wide to create, here 3 * 8000 = 24000 columns.
    SurfacePtr none(gfx::upscale_surface(plain.get(), 0));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->w, 0);
    EXPECT_EQ(none->h, 0);
    EXPECT_EQ(gfx::upscale_surface(nullptr, 2), nullptr);
    SurfacePtr wide(make_indexed(8000, 1));
    EXPECT_EQ(gfx::upscale_surface(wide.get(), 3), nullptr);
}

// Every pixel size, with padded rows, against a byte-by-byte enlargement.
TEST_F(Gfx, EnlargementMatchesByteCopyForEveryPixelSize) {
    for (int bpp : {8, 16, 24, 32}) {
        for (uint8_t factor : {1, 2, 3, 5}) {
            SCOPED_TRACE(testing::Message() << bpp << " bits, factor " << int(factor));
            Uint32 r = bpp == 8    ? 0
                       : bpp == 16 ? 0xF800
                                   : 0xFF0000,
                   g = bpp == 8    ? 0
                       : bpp == 16 ? 0x07E0
                                   : 0xFF00,
                   b = bpp == 8    ? 0
                       : bpp == 16 ? 0x1F
                                   : 0xFF;
            // SDL rounds the pitch up to 4 bytes, so 7 pixels a row bring padding: 7 bytes become
            // 8, 14 become 16 and 21 become 24. At 32 bits the 28 bytes need none.
            SurfacePtr source(SDL_CreateRGBSurface(0, 7, 5, bpp, r, g, b, 0));
            ASSERT_TRUE(source);
            const int bytes = source->format->BytesPerPixel;
            auto* px = static_cast<uint8_t*>(source->pixels);
            // The fill covers the padding as well. As 37 is odd, 256 bytes in a row are all
            // different, so a pixel taken from a neighbour or from the padding shows up.
            for (int i = 0; i < source->pitch * source->h; ++i)
                px[i] = static_cast<uint8_t>(i * 37 + 11);
            SurfacePtr big(gfx::upscale_surface(source.get(), factor));
            ASSERT_TRUE(big);
            for (int y = 0; y < big->h; ++y)
                for (int x = 0; x < big->w; ++x)
                    ASSERT_EQ(std::memcmp(static_cast<uint8_t*>(big->pixels) + y * big->pitch + x * bytes,
                                          px + (y / factor) * source->pitch + (x / factor) * bytes, bytes),
                              0)
                        << x << "," << y;
        }
    }
}

// The uncached enlargement of the display writes with streaming stores only
// where the destination is 16-byte aligned, and must give the same bytes as
// the plain one everywhere: every width up to three groups of four pixels
// and a tail, aligned and unaligned starts and pitches, leaving the padding
// between rows as it was.
TEST(EnlargePixels, UncachedMatchesPlainForEveryWidthAndAlignment) {
    for (int bytes : {1, 2, 3, 4}) {
        for (int factor : {1, 2, 3, 5}) {
            for (int w = 1; w <= 13; ++w) {
                // From 4, 8 or 12 past a 16-byte boundary the next one is three, two or one
                // four-byte pixels away; from 1 past it, steps of 4 never reach one.
                for (int offset : {0, 4, 8, 12, 1}) {
                    for (int pad : {0, 4, 16, 20}) {
                        SCOPED_TRACE(testing::Message() << bytes << " bytes, factor " << factor << ", width " << w
                                                        << ", offset " << offset << ", pad " << pad);
                        // Three spare bytes per source row catch code that takes the row length
                        // for the pitch.
                        const int h = 3, src_pitch = w * bytes + 3;
                        std::vector<uint8_t> src(static_cast<size_t>(src_pitch) * h);
                        for (size_t i = 0; i < src.size(); ++i)
                            src[i] = static_cast<uint8_t>(i * 37 + 11);
                        const int dst_pitch = w * factor * bytes + pad;
                        const size_t dst_bytes = static_cast<size_t>(dst_pitch) * h * factor;
                        // The 64 spare bytes leave room for the shifted start, at most 15 + 12 =
                        // 27 bytes in. The 0xA5 fill is the mark by which the padding check below
                        // knows untouched bytes.
                        std::vector<uint8_t> plain(dst_bytes + 64, 0xA5), uncached(dst_bytes + 64, 0xA5);
                        // Moves up to the next 16-byte boundary and then by offset, so both
                        // buffers start equally misaligned wherever the vectors lie. An address 10
                        // past a boundary moves 6; one on a boundary moves (16 - 0) % 16 = 0,
                        // where without the outer remainder it would move 16.
                        auto aligned = [&](std::vector<uint8_t>& v) {
                            auto at = reinterpret_cast<uintptr_t>(v.data());
                            return v.data() + ((16 - at % 16) % 16) + offset;
                        };
                        uint8_t* p = aligned(plain);
                        uint8_t* u = aligned(uncached);
                        gfx::enlarge_pixels(src.data(), src_pitch, w, h, bytes, p, dst_pitch, factor);
                        gfx::enlarge_pixels_uncached(src.data(), src_pitch, w, h, bytes, u, dst_pitch, factor);
                        // Both routines could be wrong alike, so the loops below also compare the
                        // result with the source and with the fill.
                        ASSERT_EQ(std::memcmp(p, u, dst_bytes), 0);
                        for (int y = 0; y < h * factor; ++y)
                            for (int x = 0; x < w * factor; ++x)
                                ASSERT_EQ(
                                    std::memcmp(u + y * dst_pitch + x * bytes,
                                                src.data() + (y / factor) * src_pitch + (x / factor) * bytes, bytes),
                                    0)
                                    << x << "," << y;
                        for (int y = 0; y < h * factor; ++y)
                            for (int x = w * factor * bytes; x < dst_pitch; ++x)
                                ASSERT_EQ(u[y * dst_pitch + x], 0xA5) << "padding " << x << "," << y;
                    }
                }
            }
        }
    }
}

TEST_F(Gfx, LoadsWithBlackKeyAndTellsWhereFrom) {
    GameFolder folder;
    SurfacePtr art(make_indexed(6, 4));
    GameFolder::save(art.get(), "data/art.bmp");
    GameFolder::save(art.get(), "wiidata/art.bmp");
    // SDL_SaveBMP writes BMP bytes whatever the name, so the two files named other differ in
    // width, 6 against 3, which tells which one was loaded.
    GameFolder::save(art.get(), "data/other.pbm");
    SurfacePtr other_bmp(make_indexed(3, 3));
    GameFolder::save(other_bmp.get(), "data/other.bmp");

    // Starts as the opposite of the expected answer, so the call has to write the flag and not
    // just leave it alone.
    bool from_high_detail = true;
    SurfacePtr plain(gfx::load_image("art", &from_high_detail, false));  // not asked: wiidata not searched
    EXPECT_FALSE(from_high_detail);
    ASSERT_TRUE(plain->flags & SDL_SRCCOLORKEY);
    // By squared distance entries 127 (127, 128, 7) and 128 (128, 127, 7) are equally far from
    // black, so the lower index wins the tie.
    EXPECT_EQ(plain->format->colorkey, 127u);  // the entry nearest to black
    ASSERT_TRUE(plain->format->palette);
    EXPECT_EQ(plain->format->BitsPerPixel, 8);

    SurfacePtr high(gfx::load_image("art", &from_high_detail, true));
    EXPECT_TRUE(from_high_detail);
    SurfacePtr not_asked(gfx::load_image("art", &from_high_detail, false));
    EXPECT_FALSE(from_high_detail);
    SurfacePtr bmp_first(gfx::load_image("other", nullptr, false));
    EXPECT_EQ(bmp_first->w, 3);
}

TEST_F(Gfx, MissingImageIsFatal) {
    GameFolder folder;
    // With both anchors, stderr must hold this one line and nothing else.
    EXPECT_EXIT(gfx::load_image("Nowhere", nullptr, true), testing::ExitedWithCode(1),
                "^Could not find image 'Nowhere'\n$");
}

TEST_F(Gfx, UndecodableImageIsFatal) {
    GameFolder folder;
    // The file is found but holds no image, which is a different error: it names the path and ends
    // with a reason, matched by .+ because its wording is not fixed here.
    FILE* f = std::fopen("data/Broken.bmp", "wb");
    ASSERT_TRUE(f);
    std::fputs("not a bitmap at all", f);
    std::fclose(f);
    EXPECT_EXIT(gfx::load_image("Broken", nullptr, true), testing::ExitedWithCode(1),
                "Could not load image 'Broken' \\(data/Broken.bmp\\): .+");
}

TEST_F(Gfx, ScaleZeroIsOne) {
    gfx::set_screen_scale(0);
    EXPECT_EQ(gfx::screen_scale(), 1);
    gfx::set_screen_scale(3);
    EXPECT_EQ(gfx::screen_scale(), 3);
}

TEST_F(Gfx, ScaleOneDrawsOnTheDisplay) {
    gfx::set_video_mode();
    ASSERT_TRUE(gfx::display_surface());
    // At scale 1 there is no separate drawing surface: both calls give the same pointer.
    EXPECT_EQ(gfx::logical_screen(), gfx::display_surface());
    EXPECT_EQ(gfx::display_surface()->w, 640);
    EXPECT_EQ(gfx::display_surface()->h, 480);
}

// The reference frame: the enlarged copy in display format blitted on a
// surface like the display.
SurfacePtr reference_frame(SDL_Surface* logical, uint8_t scale, const SDL_Surface* display) {
    SurfacePtr big(gfx::upscale_surface(logical, scale));
    SurfacePtr converted(SDL_DisplayFormat(big.get()));
    const SDL_PixelFormat* f = display->format;
    SurfacePtr out(
        SDL_CreateRGBSurface(0, display->w, display->h, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask));
    SDL_Rect at = {0, 0, 0, 0};
    // SDL_DisplayFormat can give null; the blit then converts the plain enlargement itself.
    SDL_UpperBlit(converted ? converted.get() : big.get(), nullptr, out.get(), &at);
    return out;
}

TEST_F(Gfx, PresentationIsTheEnlargedFrame) {
    for (uint8_t scale : {2, 3}) {
        SCOPED_TRACE(int(scale));
        gfx::set_screen_scale(scale);
        gfx::set_video_mode();
        SDL_Surface* logical = gfx::logical_screen();
        SDL_Surface* display = gfx::display_surface();
        ASSERT_NE(logical, display);
        ASSERT_EQ(logical->w, 640);
        ASSERT_EQ(display->w, 640 * scale);
        ASSERT_EQ(display->h, 480 * scale);
        // The second frame adds 1 to each red value, so a display still showing the first one
        // fails.
        for (int frame = 0; frame < 2; ++frame) {
            // SDL_MapRGB takes bytes, so larger values wrap: x = 37 gives 259, which becomes 3.
            // The cast and pitch / 4 need four-byte pixels.
            for (int y = 0; y < 480; ++y)
                for (int x = 0; x < 640; ++x)
                    static_cast<Uint32*>(logical->pixels)[y * logical->pitch / 4 + x] =
                        SDL_MapRGB(logical->format, x * 7 + frame, y * 3, (x ^ y) & 0xFF);
            std::vector<uint8_t> before(static_cast<uint8_t*>(logical->pixels),
                                        static_cast<uint8_t*>(logical->pixels) + logical->pitch * 480);
            gfx::present_screen();
            SurfacePtr expected = reference_frame(logical, scale, display);
            // Rows are compared one at a time because the pitches of the two surfaces may differ.
            for (int y = 0; y < display->h; ++y)
                ASSERT_EQ(std::memcmp(static_cast<uint8_t*>(display->pixels) + y * display->pitch,
                                      static_cast<uint8_t*>(expected->pixels) + y * expected->pitch, display->w * 4),
                          0)
                    << "row " << y;
            EXPECT_EQ(std::memcmp(before.data(), logical->pixels, before.size()), 0) << "the screen was altered";
        }
    }
    // The scale would otherwise outlive this test.
    gfx::set_screen_scale(1);
    gfx::set_video_mode();
    EXPECT_EQ(gfx::logical_screen(), gfx::display_surface());
}
}  // namespace
