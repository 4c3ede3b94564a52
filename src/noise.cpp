/*
 * An additive generator: each draw adds the word at index_k to the one at index_j, modulo 2^32,
 * keeps the sum at index_j and moves both indices on one place round the ring. The state starts as
 * zeros, and would yield only 0 until seed fills it.
 */
#include "noise.h"

namespace noise {
namespace {
constexpr int kWords = 55;
constexpr int kLag = 20;

constexpr uint32_t noise_seed_table[kWords] = {
    0xEB80F366, 0x44068241, 0x93D35ED5, 0xA1623C12, 0x11DD8632, 0xFDE1FA5F, 0xFA230E48, 0x72E85B10,
    0x9827F166, 0x798E2CF6, 0x67AF5F1B, 0x8EBD32DA, 0x9DAE0C62, 0x227AACF2, 0x43D712BD, 0x393DBDC8,
    0x48A57D69, 0x13C8B554, 0x0826C09B, 0x51CAB3A6, 0x38BBE4DF, 0x36654B51, 0x61D2C494, 0xD66D3CC5,
    0x9B8B807E, 0x146C649C, 0x6ABD2A23, 0xB7C85386, 0x078AF698, 0x2BD8445A, 0x515A1D09, 0x05427279,
    0x07574CBF, 0x813AFF7E, 0xAFD7C584, 0x3E6E77DD, 0x6EF15ABD, 0x7DB73821, 0x350CD865, 0x8DF9C8A7,
    0x65FF2FAB, 0x171EA6DB, 0xE199FDD0, 0xC0C12FDC, 0x5FD61830, 0xF0E95360, 0x3AB5221F, 0xA3D37853,
    0x3201D676, 0x4159F6D6, 0x6ED088D0, 0x7404435D, 0x72358B50, 0xD935D20C, 0x7C2770D3,
};

uint32_t noise_state[kWords];
int index_j = 0;
int index_k = kLag;
}  // namespace

void seed(uint32_t seed) {
    for (int i = 0; i < kWords; ++i)
        noise_state[i] = noise_seed_table[i];
    // Word 0 takes the seed itself; each later word takes a mix of its already changed predecessor
    // and m, so the seed reaches them all.
    noise_state[0] += seed;
    uint32_t m = seed;
    for (int i = 1; i < kWords; ++i) {
        m = noise_state[i - 1] * 1001u + m * 999u;
        noise_state[i] += m;
    }
    index_j = static_cast<int>(noise_state[0] % kWords);
    // With index_j at 40, index_k is 60 % 55 = 5.
    index_k = (index_j + kLag) % kWords;
}

double random() {
    uint32_t v = noise_state[index_k] + noise_state[index_j];
    noise_state[index_j] = v;
    if (++index_j == kWords)
        index_j = 0;
    if (++index_k == kWords)
        index_k = 0;
    return static_cast<double>(v & 0xFFFFFFu) * (1.0 / 16777216.0);
}

int noise_j() { return index_j; }
int noise_k() { return index_k; }
}  // namespace noise
