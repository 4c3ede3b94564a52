// How long snd.noise spends generating its five seconds of sound, per variant.
#include <chrono>
#include <cstdio>
#include <vector>

#include "noise.h"
#include "sound.h"

int main() {
    std::vector<int16_t> samples(2 * sound::kNoiseFrames);
    // Seeding happens once, ahead of both variants, and not again before each fill.
    noise::seed(0);
    for (bool tone : {true, false}) {
        const int rounds = 50;
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < rounds; ++i)
            sound::fill_noise_samples(samples.data(), tone);
        // The clock spans all 50 fills of a variant, so the printed figure is their mean and one
        // slow fill raises it.
        std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
        std::printf("%-5s %.2f ms per fill (%d fills)\n", tone ? "tone" : "plain", spent.count() / rounds, rounds);
    }
}
