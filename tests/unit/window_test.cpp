/*
 * Checks the XPM reader on the built-in icon and on small hand-made images, then the loading
 * screen that init_window draws. The loading tests save an image in a scratch game folder, call
 * init_window and compare pixels of the logical screen with positions and colours worked out by
 * hand. The image has to be saved before the call, since init_window looks it up and ends the
 * process when it finds none.
 */
#include "window.h"

#include <gtest/gtest.h>

#include <cstring>

#include "image_fixture.h"

using image_fixture::GameFolder;
using image_fixture::index_at;
using image_fixture::pixel32;

namespace {
class Window : public ::testing::Test {
protected:
    void SetUp() override { image_fixture::ensure_video(); }
};

TEST_F(Window, ReadsTheBuiltInIcon) {
    // One header line, 17 colour lines and 16 rows of pixels make 34.
    ASSERT_EQ(window::kIconXpmLines, 34);
    SDL_Surface* icon = window::parse_xpm(window::kIconXpm, window::kIconXpmLines);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->w, 16);
    EXPECT_EQ(icon->h, 16);
    ASSERT_TRUE(icon->format->palette);
    ASSERT_TRUE(icon->flags & SDL_SRCCOLORKEY);
    EXPECT_EQ(icon->format->colorkey, 0u);
    const SDL_Color* c = icon->format->palette->colors;
    EXPECT_EQ(c[2].r, 0xE6);  // "+" #E6EFDA
    EXPECT_EQ(c[2].g, 0xEF);
    EXPECT_EQ(c[2].b, 0xDA);
    EXPECT_EQ(c[5].r, 0xFF);  // "$" #FF4629
    EXPECT_EQ(c[5].b, 0x29);
    EXPECT_EQ(c[13].g, 0xFF);  // "," #6BFF00
    // The key characters in the order of the icon's colour lines, so a character's position here
    // is its palette index: "+" is 2, "$" is 5 and "," is 13.
    const char* const keys = " .+@#$%&*=-;>,')!";
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            char key = window::kIconXpm[18 + y][x];
            EXPECT_EQ(index_at(icon, x, y), std::strchr(keys, key) - keys) << x << "," << y;
        }
    SDL_Surface* big = gfx::upscale_surface(icon, 2);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->w, 32);
    EXPECT_EQ(big->h, 32);
    // At twice the size each pixel becomes a 2 by 2 block, so (9, 3) comes from (4, 1), halves
    // rounded down.
    EXPECT_EQ(index_at(big, 9, 3), index_at(icon, 4, 1));  // "$"
    EXPECT_TRUE(big->flags & SDL_SRCCOLORKEY);
    SDL_FreeSurface(big);
    SDL_FreeSurface(icon);
}

TEST_F(Window, XpmDetails) {
    // An unknown key and a short row read as index 0; short colours read as zeros.
    const char* small[] = {"3 2 3 1", "a\tc #1", "b\tc #aBcD", "c\tc None", "abz", "b"};
    // Six lines: a header for 3 by 2 pixels with 3 colours and 1 character per pixel, then three
    // colours and two rows.
    SDL_Surface* s = window::parse_xpm(small, 6);
    ASSERT_TRUE(s);
    const SDL_Color* c = s->format->palette->colors;
    // The single digit in #1 becomes red 1 and the other parts 0. For #aBcD the pairs AB and CD
    // fill red and green, in either letter case, and blue is 0.
    EXPECT_EQ(c[0].r, 1);
    EXPECT_EQ(c[0].g, 0);
    EXPECT_EQ(c[1].r, 0xAB);
    EXPECT_EQ(c[1].g, 0xCD);
    EXPECT_EQ(c[1].b, 0);
    EXPECT_EQ(index_at(s, 0, 0), 0);
    EXPECT_EQ(index_at(s, 1, 0), 1);
    EXPECT_EQ(index_at(s, 2, 0), 0);
    EXPECT_EQ(index_at(s, 0, 1), 1);
    EXPECT_EQ(index_at(s, 1, 1), 0);
    SDL_FreeSurface(s);

    // With two characters per pixel the row "#..." splits into "#." and "..", entries 1 and 0.
    // Both keys contain a dot, so comparing one character would not be enough.
    const char* two[] = {"2 1 2 2", "..\tc #FF0000", "#.\tc #00FF00", "#..."};
    s = window::parse_xpm(two, 4);
    ASSERT_TRUE(s);
    EXPECT_EQ(index_at(s, 0, 0), 1);
    EXPECT_EQ(index_at(s, 1, 0), 0);
    SDL_FreeSurface(s);

    const char* too_many[] = {"1 1 256 1"};
    EXPECT_EQ(window::parse_xpm(too_many, 1), nullptr);
    // The header promises one colour and two rows, four lines in all, but only three are given.
    const char* cut_short[] = {"2 2 1 1", "a\tc #000000", "aa"};
    EXPECT_EQ(window::parse_xpm(cut_short, 3), nullptr);
    const char* no_header[] = {"two by two"};
    EXPECT_EQ(window::parse_xpm(no_header, 1), nullptr);
}

struct LoadingCase {
    const char* file;
    int w, h;
    int x, y, shown_w, shown_h;
};
// Images are centred on 640 by 480. The first is doubled to 200 by 100 and starts at x = 320 - 100
// and y = 240 - 50. For the width of 201, half is taken as 100, so x is again 220; (640 - 201) / 2
// would give 219.
const LoadingCase kLoading[] = {
    {"data/Loading.bmp", 100, 50, 220, 190, 200, 100},
    {"wiidata/Loading.bmp", 201, 100, 220, 190, 201, 100},  // found before configuration, shown as it is
};

TEST_F(Window, LoadingScreen) {
    for (const auto& c : kLoading) {
        SCOPED_TRACE(c.file);
        // A new folder for each case, so the image saved for the previous one is not found.
        GameFolder folder;
        SDL_Surface* image = image_fixture::make_indexed(c.w, c.h);
        SDL_Color fill = {10, 20, 30, 0};
        // Gives palette entry 0 a colour other than black, so that the fill of the screen can be
        // told from a plain cleared one.
        SDL_SetColors(image, &fill, 0, 1);
        GameFolder::save(image, c.file);
        window::init_window();
        EXPECT_TRUE(window::is_active());
        EXPECT_FALSE(lib_surface::high_detail()) << "the loading image leaves pbm.load's choice alone";
        SDL_Surface* screen = gfx::logical_screen();
        ASSERT_EQ(screen, gfx::display_surface());
        // The scale factor: 200 / 100 = 2 for the first case and 201 / 201 = 1 for the second.
        const int k = c.shown_w / c.w;
        const Uint32 background = SDL_MapRGB(screen->format, 10, 20, 30);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                Uint32 want = background;
                // Maps a screen position back to an image pixel. The result is used only inside
                // the image's rectangle, where both differences are at least 0.
                int ix = (x - c.x) / k, iy = (y - c.y) / k;
                if (x >= c.x && x < c.x + c.shown_w && y >= c.y && y < c.y + c.shown_h) {
                    // Entry 0, the nearest to black, is the key: it shows the fill, its own colour.
                    const SDL_Color& p = image->format->palette->colors[index_at(image, ix, iy)];
                    want = SDL_MapRGB(screen->format, p.r, p.g, p.b);
                }
                ASSERT_EQ(pixel32(screen, x, y), want) << x << "," << y;
            }
        // Freed only here, because the loop above still reads the image's palette and pixels.
        SDL_FreeSurface(image);
    }
}

// Without a palette there is no entry 0: the screen is filled with black.
TEST_F(Window, LoadingImageWithoutAPalette) {
    GameFolder folder;
    SDL_Surface* image = SDL_CreateRGBSurface(0, 10, 10, 24, 0xFF0000, 0xFF00, 0xFF, 0);
    SDL_FillRect(image, nullptr, SDL_MapRGB(image->format, 200, 100, 50));
    GameFolder::save(image, "base/Loading.bmp");
    SDL_FreeSurface(image);
    window::init_window();
    SDL_Surface* screen = gfx::logical_screen();
    // The 10 by 10 image is shown at 20 by 20, covering 310 to 329 across and 230 to 249 down. The
    // four points lie just outside and just inside two opposite corners.
    EXPECT_EQ(pixel32(screen, 309, 229), SDL_MapRGB(screen->format, 0, 0, 0));
    EXPECT_EQ(pixel32(screen, 310, 230), SDL_MapRGB(screen->format, 200, 100, 50));
    EXPECT_EQ(pixel32(screen, 329, 249), SDL_MapRGB(screen->format, 200, 100, 50));
    EXPECT_EQ(pixel32(screen, 330, 250), SDL_MapRGB(screen->format, 0, 0, 0));
}

TEST_F(Window, MissingLoadingImageIsFatal) {
    // The folder is left without a Loading image, so the lookup has nothing to find.
    GameFolder folder;
    EXPECT_EXIT(window::init_window(), testing::ExitedWithCode(1), "^Could not find image 'Loading'\n$");
}
}  // namespace
