#include "sound.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <new>
#include <string>

#include "data_search.h"
#include "fatal.h"
#include "noise.h"
#include "sdl_file.h"

namespace sound {
namespace {
constexpr Uint32 kFadeMs = 1000;
constexpr Uint32 kReleaseDelayMs = 1100;  // after the fade, so the chunk is silent when freed
constexpr int kNoiseVolume = 21;

Mix_Music* current_music = nullptr;
SDL_RWops* current_music_file = nullptr;  // what current_music streams from
Mix_Chunk* current_noise = nullptr;
int16_t* noise_samples = nullptr;  // the buffer current_noise plays from

// A stopped noise sound on its way out, released from the main thread once
// its fade is over. (No SDL timer: SDL 1.2's timer thread may run a one-shot
// callback again when the timer list changes meanwhile.)
struct Release {
    Mix_Chunk* chunk;
    int16_t* samples;
    Uint32 due;  // in SDL_GetTicks time
    Release* next;
};
Release* pending = nullptr;

void free_noise(Mix_Chunk* chunk, int16_t* samples) {
    Mix_FreeChunk(chunk);  // halts any channel still using it
    std::free(samples);
}

bool is_due(Uint32 due, Uint32 now) { return static_cast<Sint32>(now - due) >= 0; }

int16_t to_sample(double v) {
    // Both variants stay within +-32767 by construction; the clamp keeps the
    // conversion defined whatever the input.
    if (!(v > -32768.0))
        return -32768;
    if (v > 32767.0)
        return 32767;
    return static_cast<int16_t>(v);
}

// Halting first: freeing a music that is fading out would block until the
// fade has ended.
void release_music() {
    if (!current_music)
        return;
    Mix_HaltMusic();
    Mix_FreeMusic(current_music);
    current_music = nullptr;
    SDL_RWclose(current_music_file);
    current_music_file = nullptr;
}
}  // namespace

void open_device() {
    if (Mix_OpenAudio(22050, AUDIO_S16SYS, 2, 576) != 0) {
        // SDL 1.2 reports a missing device at SDL_Init and may have cleared
        // that text since (SDL_LoadBMP does), so the reason can be empty here.
        const char* reason = SDL_GetError();
        fatal("Error opening audio: %s\n", *reason ? reason : "no audio device is available");
    }
    current_music = nullptr;
}

void close_device() {
    // Everything at once: nothing is left to wait for.
    Mix_HaltChannel(-1);
    while (Release* release = pending) {
        free_noise(release->chunk, release->samples);
        pending = release->next;
        delete release;
    }
    if (current_noise) {
        free_noise(current_noise, noise_samples);
        current_noise = nullptr;
        noise_samples = nullptr;
    }
    release_music();
    Mix_CloseAudio();
}

void music_play(const char* name, bool loop, const char* where) {
    release_music();
    std::string relative = std::string("Music/") + name + ".ogg";
    data_search::Found found = data_search::open_data_file(relative.c_str(), "rb");
    if (!found.file)
        fatal("%sError loading music: cannot open %s: %s", where, found.path, data_search::error_text(found.error));
    SDL_RWops* file = sdl_file::wrap(found.file, true);
    if (!file)
        std::fclose(found.file);
    Mix_Music* music = file ? Mix_LoadMUS_RW(file) : nullptr;
    if (!music) {
        if (file)
            SDL_RWclose(file);
        fatal("%sError loading music: %s", where, SDL_GetError());
    }
    current_music = music;
    current_music_file = file;
    Mix_PlayMusic(music, loop ? -1 : 0);
}

void music_fade() { Mix_FadeOutMusic(kFadeMs); }

void fill_noise_samples(int16_t* samples, bool tone) {
    for (int i = 0; i < kNoiseFrames; ++i) {
        double v;
        if (tone) {
            int k = i < 44100 ? i / 40 : i <= 66149 ? i / 50 : i / 30;
            double s = std::sin(static_cast<double>(k));
            double r = noise::random();
            v = (s + (2 * r - 1)) * 0.5 * 32767;
        } else {
            double r = noise::random();
            v = (r - 0.5) * 32767;
        }
        samples[2 * i] = samples[2 * i + 1] = to_sample(v);
    }
}

void noise_start(bool tone) {
    if (current_noise)
        return;
    release_due_noises(SDL_GetTicks());
    int16_t* samples = static_cast<int16_t*>(std::malloc(kNoiseBytes));
    if (!samples)
        fatal("lol out of memory.");
    fill_noise_samples(samples, tone);
    Mix_Chunk* chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(samples), kNoiseBytes);
    if (!chunk) {
        std::free(samples);
        fatal("lol out of memory.");
    }
    Mix_VolumeChunk(chunk, kNoiseVolume);
    if (Mix_PlayChannelTimed(-1, chunk, -1, -1) < 0) {
        // Every channel holds a stopped noise still fading: the oldest of
        // them, the quietest, makes room rather than the new noise staying
        // silent for as long as it plays.
        Mix_HaltChannel(Mix_GroupOldest(-1));
        Mix_PlayChannelTimed(-1, chunk, -1, -1);
    }
    current_noise = chunk;
    noise_samples = samples;
}

void noise_stop() {
    if (!current_noise)
        return;
    Uint32 now = SDL_GetTicks();
    release_due_noises(now);
    Mix_FadeOutChannel(-1, kFadeMs);
    Release* release = new (std::nothrow) Release{current_noise, noise_samples, now + kReleaseDelayMs, pending};
    if (!release)
        fatal("lol out of memory.");
    pending = release;
    current_noise = nullptr;
    noise_samples = nullptr;
}

void release_due_noises(uint32_t now) {
    Release** link = &pending;
    while (Release* release = *link) {
        if (is_due(release->due, now)) {
            *link = release->next;
            free_noise(release->chunk, release->samples);
            delete release;
        } else {
            link = &release->next;
        }
    }
}

const Mix_Chunk* noise_chunk() { return current_noise; }

int pending_releases() {
    int count = 0;
    for (Release* release = pending; release; release = release->next)
        ++count;
    return count;
}
}  // namespace sound
