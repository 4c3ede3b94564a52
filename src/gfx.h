// gfx.h: the video mode, the 640x480 logical screen and its presentation, and
// the image routines every drawing library is built on.
#pragma once
#include <SDL.h>
#include <cstdint>

namespace gfx {
// The window scale; 0 (a configured width below 640) is taken as 1.
void set_screen_scale(uint8_t scale);
uint8_t screen_scale();
// Whether the next video mode is fullscreen.
void set_fullscreen(bool fullscreen);
bool fullscreen();

// Sets the mode at the current scale and fullscreen flag and makes a new,
// blank logical screen (the display itself at scale 1). Fatal on failure.
void set_video_mode();
// Shows the logical screen, enlarged by the scale, and flips.
void present_screen();
SDL_Surface* logical_screen();
SDL_Surface* display_surface();

// Loads the named image (no folder, no extension) with black as its colour
// key. The high-detail folder is searched only when `high_detail` is set;
// `from_high_detail` (optional) tells whether the file came from there. A
// missing or undecodable image is fatal; `where` (a script's "file:line: ",
// or "") leads the message. The caller owns the result.
SDL_Surface* load_image(const char* name, bool* from_high_detail, bool high_detail, const char* where = "");

// A new surface `factor` times as wide and high, each pixel a factor x factor
// block, with the source's palette and colour key; nullptr without a source or
// when SDL cannot make a surface that large. The caller owns the result.
SDL_Surface* upscale_surface(SDL_Surface* source, uint8_t factor);

// The nearest-neighbour enlargement of `w` x `h` pixels of `bytes_per_pixel`
// bytes from `src` into `dst`, which must hold factor*w x factor*h pixels.
void enlarge_pixels(const uint8_t* src, int src_pitch, int w, int h, int bytes_per_pixel, uint8_t* dst, int dst_pitch,
                    int factor);
// The same pixels, for a destination not read again soon (the display): where
// it can (SSE2, four-byte pixels by 2 or 3, `dst` and `dst_pitch` multiples of
// 16) written with stores that bypass the cache.
void enlarge_pixels_uncached(const uint8_t* src, int src_pitch, int w, int h, int bytes_per_pixel, uint8_t* dst,
                             int dst_pitch, int factor);
}  // namespace gfx
