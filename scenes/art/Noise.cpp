/*
 * Turns integer lattice points and a seed into repeatable pseudo-random numbers, then blends them
 * into smooth noise. The layered noise sums the single-layer one, which takes its four cell
 * corners from the hash. The sequence generator keeps its own state and shares only the scaling to
 * floats.
 */
#include "scenes/art/Noise.h"

#include <algorithm>
#include <cmath>

namespace scenes::art {

namespace noise {

std::uint32_t hash(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    std::uint32_t h = seed * 0x27d4eb2du;
    h ^= static_cast<std::uint32_t>(x) * 0x85ebca6bu;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<std::uint32_t>(y) * 0xc2b2ae35u;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

float unit(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    // Dropping 8 bits leaves 24, which a float holds exactly, so the largest result is 16777215 /
    // 16777216 and never rounds up to 1.
    return static_cast<float>(hash(x, y, seed) >> 8) * (1.0f / 16777216.0f);
}

float value(float x, float y, std::uint32_t seed, std::int32_t period) {
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    auto ix = static_cast<std::int32_t>(fx);
    auto iy = static_cast<std::int32_t>(fy);
    const float tx = x - fx;
    const float ty = y - fy;
    const float sx = tx * tx * (3.0f - 2.0f * tx);
    const float sy = ty * ty * (3.0f - 2.0f * ty);
    // C++ remainders keep the sign of the dividend, so a negative one is lifted: with period 8,
    // cell -1 gives -1 and then 7.
    const auto wrap = [period](std::int32_t i) {
        if (period <= 0) return i;
        const std::int32_t m = i % period;
        return m < 0 ? m + period : m;
    };
    const std::int32_t x0 = wrap(ix), x1 = wrap(ix + 1), y0 = wrap(iy), y1 = wrap(iy + 1);
    const float a = unit(x0, y0, seed), b = unit(x1, y0, seed), c = unit(x0, y1, seed), d = unit(x1, y1, seed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

float fbm(float x, float y, std::uint32_t seed, int octaves, std::int32_t period) {
    float sum = 0.0f, weight = 0.5f, total = 0.0f, scale = 1.0f;
    for (int o = 0; o < octaves; ++o) {
        // The period grows with the frequency so that each octave still tiles: period 8 becomes 16
        // cells in the second octave, over the same span of x.
        sum += weight * value(x * scale, y * scale, seed + static_cast<std::uint32_t>(o) * 101u,
                              period > 0 ? period * static_cast<std::int32_t>(scale) : 0);
        total += weight;
        weight *= 0.5f;
        scale *= 2.0f;
    }
    return total > 0.0f ? sum / total : 0.0f;
}

float smooth(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace noise

float ArtRandom::next() {
    // xorshift32: tiny, fast, and the same everywhere.
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return static_cast<float>(m_state >> 8) * (1.0f / 16777216.0f);
}

}  // namespace scenes::art
