/*
 * Drives the seeded generator through its public functions and checks fixed first values,
 * repeatability, index movement and the range of the draws. The generator keeps its state between
 * calls, so each test seeds it before drawing.
 */
#include "noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {
// A draw is a multiple of 2 to the minus 24, so multiplying by 16777216 gives an exact integer and
// the cast drops nothing.
uint32_t draw_24() { return static_cast<uint32_t>(noise::random() * 16777216.0); }
}  // namespace

TEST(Noise, SeedZeroGivesThePublishedIndicesAndDraws) {
    noise::seed(0);
    // Word 0 stays EB80F366, which is 23 modulo 55 only when read unsigned.
    EXPECT_EQ(noise::noise_j(), 23);
    EXPECT_EQ(noise::noise_k(), 43);
    EXPECT_EQ(draw_24(), 12139877u);
    EXPECT_EQ(draw_24(), 6772087u);
    EXPECT_EQ(draw_24(), 13015722u);
    // Each draw moves both indices one step: three draws take 23 to 26 and 43 to 46.
    EXPECT_EQ(noise::noise_j(), 26);
    EXPECT_EQ(noise::noise_k(), 46);
}

TEST(Noise, SameSeedRepeatsTheSequence) {
    for (uint32_t seed : {0u, 1u, 1767225600u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(seed);
        noise::seed(seed);
        std::vector<double> first(200);
        for (double& r : first)
            r = noise::random();
        noise::seed(seed);
        for (double r : first)
            ASSERT_EQ(noise::random(), r);
    }
}

TEST(Noise, IndicesStayTwentyApartAndWrap) {
    noise::seed(12345);
    for (int n = 0; n < 200; ++n) {
        ASSERT_GE(noise::noise_j(), 0);
        ASSERT_LT(noise::noise_j(), 55);
        // The second index wraps first: 40 pairs with 5, since 60 modulo 55 is 5.
        ASSERT_EQ(noise::noise_k(), (noise::noise_j() + 20) % 55);
        noise::random();
    }
}

TEST(Noise, DrawsAreMultiplesOfTwoToTheMinus24BelowOne) {
    noise::seed(7);
    double largest = 0;
    for (int n = 0; n < 2000000; ++n) {
        double r = noise::random();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
        double scaled = r * 16777216.0;
        ASSERT_EQ(scaled, std::floor(scaled));
        largest = std::max(largest, r);
    }
    // Two million draws come close to, but never reach, the top of the range.
    EXPECT_GT(largest, 1.0 - 1e-5);
}
