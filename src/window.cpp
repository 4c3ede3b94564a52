/*
 * Turns XPM text into 8-bit surfaces and brings up the window with its icon and loading picture.
 * parse_xpm reads a four-number header, then the palette, then finds a palette index for each
 * pixel. init_window passes it the built-in icon, enlarges the result, sets the video mode and
 * draws the loading image, so SDL video must already be initialised. The active flag is separate
 * from the parsing and is switched on during start-up.
 */
#include "window.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "gfx.h"

namespace window {
// clang-format off
const char* const kIconXpm[] = {
    "16 16 17 1",
    " \tc None",
    ".\tc #000000",
    "+\tc #E6EFDA",
    "@\tc #8CA5BD",
    "#\tc #001000",
    "$\tc #FF4629",
    "%\tc #9CFF1F",
    "&\tc #6BCA67",
    "*\tc #082577",
    "=\tc #000000",
    "-\tc #4E906F",
    ";\tc #315A5A",
    ">\tc #FF4E4A",
    ",\tc #6BFF00",
    "'\tc #000000",
    ")\tc #000000",
    "!\tc #000000",
    "                ",
    "    $+++++++    ",
    "   $$$$$$$$$$$$ ",
    " % $####@@@@$   ",
    " & #@*++++@*@   ",
    "  &#+*+++++*@&  ",
    "  &#+*+++++*+&  ",
    "   #++++++++#   ",
    "    ####@###    ",
    "       +#@      ",
    "      +###      ",
    "      +###      ",
    "      ++$$+     ",
    "       $$$      ",
    "      $$$       ",
    "      #####     ",
};
// clang-format on
const int kIconXpmLines = sizeof(kIconXpm) / sizeof(kIconXpm[0]);

namespace {
constexpr int kMaxCharsPerPixel = 8;
bool active = false;

// At most two hexadecimal digits; stops at the first other character.
uint8_t hex_pair(const char* text) {
    unsigned value = 0;
    for (int i = 0; i < 2 && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
        char c = text[i];
        // "4E" gives 4 * 16 + 14 = 78; a lone "F" gives 15 and an empty text 0.
        value = value * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c))
                                                       ? c - '0'
                                                       : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
    }
    return static_cast<uint8_t>(value);
}

// Reads an unsigned decimal number after optional blanks; false if none.
bool read_number(const char*& p, unsigned long* out) {
    while (*p == ' ' || *p == '\t')
        ++p;
    // strtoul alone would accept a sign and wrap "-1" to a huge value, so a digit is required
    // first. A number too large to represent becomes ULONG_MAX, which the limits in parse_xpm
    // reject.
    if (!std::isdigit(static_cast<unsigned char>(*p)))
        return false;
    char* end = nullptr;
    *out = std::strtoul(p, &end, 10);
    p = end;
    return true;
}

// The colour of one colour line ("<key>\tc <colour>"), the key being `cpp`
// characters long.
SDL_Color parse_colour(const char* line, size_t cpp) {
    SDL_Color colour = {0, 0, 0, 0};
    if (std::strlen(line) < cpp)
        return colour;
    const char* p = line + cpp;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p != 'c')
        return colour;
    ++p;
    while (*p == ' ' || *p == '\t')
        ++p;
    char text[8] = {0};
    // Copies at most "#RRGGBB"; the eighth byte stays zero and ends the text. A name such as
    // "None" fails the '#' test below and leaves the colour black.
    std::strncpy(text, p, 7);
    if (text[0] == '#') {
        // A short text is padded with zeros, which read as no digits.
        colour.r = hex_pair(text + 1);
        colour.g = hex_pair(text + 3);
        colour.b = hex_pair(text + 5);
        colour.unused = 0xFF;
    }
    return colour;
}
}  // namespace

SDL_Surface* parse_xpm(const char* const* lines, int line_count) {
    if (!lines || line_count < 1 || !lines[0])
        return nullptr;
    const char* p = lines[0];
    unsigned long width = 0, height = 0, color_count = 0, cpp = 0;
    if (!read_number(p, &width) || !read_number(p, &height) || !read_number(p, &color_count) || !read_number(p, &cpp))
        return nullptr;
    // At most 255 colours keeps the palette within its array and each index within a byte. The
    // limits are tested before the sum, so it cannot overflow. The built-in icon needs 1 + 17 + 16
    // = 34 lines.
    if (color_count > 0xFF || cpp < 1 || cpp > kMaxCharsPerPixel || width >= 16384 || height >= 65536 ||
        static_cast<unsigned long>(line_count) < 1 + color_count + height)
        return nullptr;
    for (unsigned long i = 1; i < 1 + color_count + height; ++i)
        if (!lines[i])
            return nullptr;

    SDL_Surface* surface = SDL_CreateRGBSurface(0, static_cast<int>(width), static_cast<int>(height), 8, 0, 0, 0, 0);
    if (!surface)
        return nullptr;
    SDL_Color colours[0xFF];
    for (unsigned long i = 0; i < color_count; ++i)
        colours[i] = parse_colour(lines[1 + i], cpp);
    if (color_count > 0)
        SDL_SetColors(surface, colours, 0, static_cast<int>(color_count));
    // Index 0 is transparent whatever colour the first colour line names, so an image's background
    // key belongs on that line.
    SDL_SetColorKey(surface, SDL_SRCCOLORKEY | SDL_RLEACCEL, 0);

    if (SDL_LockSurface(surface) == 0) {
        for (unsigned long y = 0; y < height; ++y) {
            const char* row = lines[1 + color_count + y];
            size_t row_length = std::strlen(row);
            // Rows start pitch bytes apart, which can be more than the width because SDL pads
            // them.
            uint8_t* out = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch;
            for (unsigned long x = 0; x < width; ++x) {
                uint8_t index = 0;
                // A short row is not read past its end: with two characters per pixel and five in
                // the row, pixels 0 and 1 are looked up and pixel 2 stays transparent.
                if ((x + 1) * cpp <= row_length) {
                    for (unsigned long i = 0; i < color_count; ++i) {
                        const char* key = lines[1 + i];
                        // The length test keeps memcmp inside a short colour line. With duplicate
                        // keys the first match wins, and an unknown key keeps index 0.
                        if (std::strlen(key) >= cpp && std::memcmp(key, row + x * cpp, cpp) == 0) {
                            index = static_cast<uint8_t>(i);
                            break;
                        }
                    }
                }
                out[x] = index;
            }
        }
        SDL_UnlockSurface(surface);
    }
    return surface;
}

void set_active(bool on) { active = on; }
bool is_active() { return active; }

void init_window() {
    // SDL 1.2 wants the icon set before the first video mode, so this block must stay ahead of
    // set_video_mode. If parsing or scaling fails, start-up continues without the icon.
    if (SDL_Surface* icon = parse_xpm(kIconXpm, kIconXpmLines)) {
        SDL_Surface* big = gfx::upscale_surface(icon, 2);
        SDL_FreeSurface(icon);
        if (big) {
            // No mask: the colour key marks the transparent pixels.
            SDL_WM_SetIcon(big, nullptr);
            SDL_FreeSurface(big);
        }
    }
    SDL_WM_SetCaption("Brindlemark", nullptr);
    gfx::set_video_mode();
    SDL_ShowCursor(SDL_DISABLE);

    active = true;
    // The loading image is always looked for in the high-detail folder too,
    // before the configuration has said anything about it.
    bool from_high_detail = false;
    SDL_Surface* image = gfx::load_image("Loading", &from_high_detail, true);
    // An image from the ordinary folder is doubled in size; if scaling fails, the small one is
    // shown instead.
    if (!from_high_detail) {
        if (SDL_Surface* big = gfx::upscale_surface(image, 2)) {
            SDL_FreeSurface(image);
            image = big;
        }
    }

    SDL_Surface* screen = gfx::logical_screen();
    SDL_Color fill = {0, 0, 0, 0};
    // The border around the picture takes the image's first palette colour, or black when it has
    // no palette.
    if (image->format->palette && image->format->palette->ncolors > 0)
        fill = image->format->palette->colors[0];
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, fill.r, fill.g, fill.b));
    // Centres the image: a 320-wide image on a 640-wide screen starts at 320 - 160 = 160. A larger
    // image gets a negative origin, and SDL_UpperBlit clips it.
    SDL_Rect at = {static_cast<Sint16>(screen->w / 2 - image->w / 2), static_cast<Sint16>(screen->h / 2 - image->h / 2),
                   0, 0};
    SDL_UpperBlit(image, nullptr, screen, &at);
    SDL_FreeSurface(image);
    gfx::present_screen();
}
}  // namespace window
