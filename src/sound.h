// sound.h: the audio device, streamed music and the generated noise sound.
#pragma once
#include <SDL_mixer.h>

#include <cstdint>

namespace sound {
// A noise sound is five seconds at 22050 Hz: stereo frames of two equal
// signed 16-bit samples.
constexpr int kNoiseFrames = 110250;
constexpr uint32_t kNoiseBytes = kNoiseFrames * 4;

// Opens the device (22050 Hz, signed 16-bit, stereo); fatal when it cannot.
void open_device();
// Halts every sound and releases it at once (a stopped noise still fading
// too), then closes the device. Safe to call when the device was never opened.
void close_device();

// The work behind `snd` (lib_sound.h), callable without a script.
void music_play(const char* name, bool loop, const char* where = "");
void music_fade();
void noise_start(bool tone);
void noise_stop();
// Releases the stopped noises whose 1100 ms are up at `now` (SDL_GetTicks
// time); the frame loop calls it every pass.
void release_due_noises(uint32_t now);

// One generator draw per frame, in frame order; `samples` holds 2 * kNoiseFrames values.
void fill_noise_samples(int16_t* samples, bool tone);

// For tests: the playing noise sound (nullptr when none) and how many stopped
// ones are not yet released.
const Mix_Chunk* noise_chunk();
int pending_releases();
}  // namespace sound
