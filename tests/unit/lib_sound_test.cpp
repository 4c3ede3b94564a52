/*
 * Checks the noise generator sample by sample and the snd script functions against an open mixer.
 * The NoiseSamples tests seed the generator, run the fill, then seed again and replay the draws to
 * work out what a frame should hold, so they need no audio device. The Snd tests run Lua chunks
 * through a fixture that opens the device before it makes the script state, and read the current
 * chunk and the pending releases from the library. The death tests expect exit code 1 when music
 * or a device cannot be opened.
 */
#include "sound.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "fixture.h"
#include "lib_sound.h"
#include "noise.h"

namespace {
constexpr uint32_t kSeed = 1766265600;

// Seeds first so that draws() can replay the same sequence. Frame i sits at 2 * i and 2 * i + 1.
// On return the generator stands just past the fill's last draw, which the one-draw-per-frame test
// relies on.
std::vector<int16_t> filled(bool tone) {
    noise::seed(kSeed);
    std::vector<int16_t> samples(2 * sound::kNoiseFrames);
    sound::fill_noise_samples(samples.data(), tone);
    return samples;
}

// The draws the fill must have used, one per frame.
std::vector<double> draws() {
    noise::seed(kSeed);
    // One more than the fill uses: the last element is the draw that must follow a complete fill.
    std::vector<double> r(sound::kNoiseFrames + 1);
    for (double& x : r)
        x = noise::random();
    return r;
}
}  // namespace

TEST(NoiseSamples, ToneStepsChangeAtTheFrameBoundaries) {
    std::vector<int16_t> samples = filled(true);
    std::vector<double> r = draws();
    // Frame and the step index its sine is taken of: every 40 frames for the
    // first two seconds, every 50 for the next one, every 30 after that.
    struct Boundary {
        int frame;
        int step;
    };
    // The step is the absolute frame number divided by the hold length, not a count from the start
    // of the section, so it can drop at a change: 44099 / 40 gives 1102, then 44100 / 50 gives
    // 882.
    const Boundary kBoundaries[] = {
        {0, 0}, {39, 0}, {40, 1}, {44099, 1102}, {44100, 882}, {66149, 1322}, {66150, 2205}, {110249, 3674},
    };
    for (const auto& b : kBoundaries) {
        SCOPED_TRACE(b.frame);
        // Sine plus centred noise spans -2 to 2; the half brings it back into the int16 range.
        // Fractions are cut toward zero, so -0.7 becomes 0, not -1.
        double v = (std::sin(static_cast<double>(b.step)) + (2 * r[b.frame] - 1)) * 0.5 * 32767;
        EXPECT_EQ(samples[2 * b.frame], static_cast<int16_t>(std::trunc(v)));
    }
}

TEST(NoiseSamples, PlainIsTheDrawAroundZeroAtHalfScale) {
    std::vector<int16_t> samples = filled(false);
    std::vector<double> r = draws();
    for (int frame : {0, 1, 44099, 44100, 66149, 66150, 110249}) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(samples[2 * frame], static_cast<int16_t>(std::trunc((r[frame] - 0.5) * 32767)));
    }
}

TEST(NoiseSamples, OneDrawPerFrameLeftEqualsRightWithinBounds) {
    struct Variant {
        bool tone;
        int bound;
    };
    // The tone variant may use the full scale. Plain noise is (r - 0.5) * 32767, at most 16383.5
    // in size, which is cut to 16383.
    for (const Variant& variant : {Variant{true, 32767}, Variant{false, 16383}}) {
        SCOPED_TRACE(variant.tone);
        std::vector<int16_t> samples = filled(variant.tone);
        // Must be drawn before draws() is called, because that seeds the generator again. A fill
        // that drew twice for a frame, or skipped one, would leave a different value here.
        double next = noise::random();
        EXPECT_EQ(next, draws()[sound::kNoiseFrames]);
        int low = 0, high = 0;
        for (int i = 0; i < sound::kNoiseFrames; ++i) {
            ASSERT_EQ(samples[2 * i], samples[2 * i + 1]) << "frame " << i;
            low = std::min<int>(low, samples[2 * i]);
            high = std::max<int>(high, samples[2 * i]);
        }
        EXPECT_GE(low, -variant.bound);
        EXPECT_LE(high, variant.bound);
        // White noise over 110250 frames reaches close to both ends.
        EXPECT_LT(low, -variant.bound * 9 / 10);
        EXPECT_GT(high, variant.bound * 9 / 10);
    }
}

TEST(NoiseSamples, ToneHoldsItsSineUnderTheNoise) {
    // Averaging out the noise over the frames of one step leaves the sine.
    std::vector<int16_t> samples = filled(true);
    for (int step : {1, 7, 500, 1102}) {
        SCOPED_TRACE(step);
        double sum = 0;
        for (int i = step * 40; i < step * 40 + 40; ++i)
            sum += samples[2 * i];
        // 16383.5 is the 0.5 * 32767 of the fill, so the quotient is back on the scale of the
        // sine. Step 500 averages frames 20000 to 20039. Forty draws do not cancel out fully,
        // hence the wide tolerance; the fixed seed makes the remainder the same on each run.
        EXPECT_NEAR(sum / 40 / 16383.5, std::sin(static_cast<double>(step)), 0.35);
    }
}

class Snd : public ::testing::Test {
protected:
    void SetUp() override {
        // Never a real device, whatever the runner passes on.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO | SDL_INIT_NOPARACHUTE), 0) << SDL_GetError();
        sound::open_device();
        state.emplace();
        L = state->L;
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the script state goes while the device is still open.
        state.reset();
        sound::close_device();
        SDL_Quit();
    }
    // Runs the chunk; returns its error message, or "" when it ran.
    std::string run(const char* chunk) { return state->run(chunk); }
    // Tells the variants apart by loudness alone: one sample beyond 16383 can only come from the
    // tone variant.
    static bool plain(const Mix_Chunk* chunk) {
        const int16_t* samples = reinterpret_cast<const int16_t*>(chunk->abuf);
        for (int i = 0; i < 2 * sound::kNoiseFrames; ++i)
            if (std::abs(samples[i]) > 16383)
                return false;
        return true;
    }
    std::optional<fixture::ScriptState> state;
    lua_State* L = nullptr;
};

TEST_F(Snd, IsATableOfMusicAndNoise) {
    EXPECT_EQ(run("assert(type(snd) == 'table')"
                  "local n = 0 for k, v in pairs(snd) do n = n + 1 assert(type(v) == 'function') end "
                  "assert(n == 2 and snd.music and snd.noise)"
                  "assert(select('#', snd.noise(nil)) == 0 and select('#', snd.music(nil)) == 0)"),
              "");
}

TEST_F(Snd, NoiseStartsOnceKeepsItsVariantAndStopsWithNil) {
    EXPECT_EQ(run("snd.noise(nil)"), "");  // nothing playing: nothing happens
    EXPECT_EQ(sound::pending_releases(), 0);

    EXPECT_EQ(run("snd.noise()"), "");  // a missing argument is false: plain noise
    const Mix_Chunk* first = sound::noise_chunk();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(plain(first));
    // 110250 frames * 2 channels * 2 bytes per sample.
    EXPECT_EQ(first->alen, 441000u);
    EXPECT_EQ(first->volume, 21);
    EXPECT_EQ(Mix_Playing(-1), 1);

    // Asking for the other variant while a noise plays neither restarts nor changes it.
    EXPECT_EQ(run("snd.noise(true)"), "");
    EXPECT_EQ(sound::noise_chunk(), first);
    EXPECT_TRUE(plain(first));

    EXPECT_EQ(run("snd.noise(nil) snd.noise(1)"), "");  // a new one while the old fades
    const Mix_Chunk* second = sound::noise_chunk();
    ASSERT_NE(second, nullptr);
    // The number 1 counts as true in Lua, so this one is the tone variant.
    EXPECT_FALSE(plain(second));
    EXPECT_EQ(sound::pending_releases(), 1);
    EXPECT_EQ(Mix_Playing(-1), 2);
}

TEST_F(Snd, StoppedNoiseFadesAndIsReleasedAfterItsDelay) {
    // The stop happens at some tick between the two readings. Counting 1099 from the earlier one
    // is too soon for certain, and 1100 from the later one is late enough: with 5000 and 5004
    // around a stop at 5003, the release is due at 6103, between 6099 and 6104.
    Uint32 before = SDL_GetTicks();
    EXPECT_EQ(run("snd.noise(false) snd.noise(nil)"), "");
    Uint32 after = SDL_GetTicks();
    EXPECT_EQ(sound::noise_chunk(), nullptr);
    EXPECT_EQ(sound::pending_releases(), 1);
    EXPECT_EQ(Mix_Playing(-1), 1);  // fading
    sound::release_due_noises(before + 1099);
    EXPECT_EQ(sound::pending_releases(), 1);
    // Nothing but the frame loop releases it, however long it waits.
    SDL_Delay(1200);
    EXPECT_EQ(sound::pending_releases(), 1);
    EXPECT_EQ(Mix_Playing(-1), 0);  // the fade has ended
    sound::release_due_noises(after + 1100);
    EXPECT_EQ(sound::pending_releases(), 0);
}

TEST_F(Snd, NewNoisePlaysWhenEveryChannelHoldsAFadingOne) {
    // An argument of -1 only asks for the number of channels.
    int channels = Mix_AllocateChannels(-1);
    for (int i = 0; i < channels; ++i)
        EXPECT_EQ(run("snd.noise(true) snd.noise(nil)"), "");
    // The loop has to finish within the fade time, or some channels would be free again and the
    // next start would prove nothing.
    EXPECT_EQ(Mix_Playing(-1), channels);
    EXPECT_EQ(run("snd.noise(false)"), "");
    const Mix_Chunk* chunk = sound::noise_chunk();
    bool playing = false;
    // Mix_GetChunk still reports a chunk after its channel has stopped, so Mix_Playing is needed
    // as well.
    for (int i = 0; i < channels; ++i)
        playing = playing || (Mix_GetChunk(i) == chunk && Mix_Playing(i));
    EXPECT_TRUE(playing);
}

TEST_F(Snd, CloseSettlesReleasesStillPending) {
    // Several stopped noises, all still fading; closing releases each once
    // at once (the sanitizer build checks the "once").
    EXPECT_EQ(run("for i = 1, 3 do snd.noise(i == 2) snd.noise(nil) end snd.noise(true)"), "");
    // The fourth noise is still the current one and is not counted as pending.
    EXPECT_EQ(sound::pending_releases(), 3);
    sound::close_device();
    EXPECT_EQ(sound::pending_releases(), 0);
    EXPECT_EQ(sound::noise_chunk(), nullptr);
    sound::open_device();  // for TearDown
}

TEST_F(Snd, MusicArgumentRules) {
    struct Case {
        const char* chunk;
        const char* error;  // "" when the call must succeed
    };
    const Case kCases[] = {
        {"snd.music(nil)", ""},
        {"snd.music(nil) snd.music(nil)", ""},
        {"snd.music()", "bad argument #1 to 'music' (string expected, got no value)"},
        {"snd.music({})", "bad argument #1 to 'music' (string expected, got table)"},
        {"snd.music(false)", "bad argument #1 to 'music' (string expected, got boolean)"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.chunk);
        std::string error = run(c.chunk);
        // Failures are matched as a substring because Lua puts the script position in front of the
        // message.
        if (*c.error)
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        else
            EXPECT_EQ(error, "");
    }
}

using SndDeathTest = Snd;

TEST_F(SndDeathTest, MissingMusicIsFatal) {
    // The threadsafe style starts the test program afresh for the child instead of only forking,
    // which matters with an audio thread running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The message names the calling script's place.
    EXPECT_EXIT(run("snd.music('no such tune', true)"), ::testing::ExitedWithCode(1),
                "^\\[string \"snd.music\\('no such tune', true\\)\"\\]:1: Error loading music: [^\n]+$");
}

TEST(SoundOpenDeathTest, NoDeviceIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in the child process, so the bad driver name does not reach the environment
    // of the other tests.
    EXPECT_EXIT(
        {
            setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
            sound::open_device();
        },
        ::testing::ExitedWithCode(1), "^Error opening audio: [^\n]*\n$");
}
