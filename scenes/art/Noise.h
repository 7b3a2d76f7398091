#pragma once

#include <cstdint>

namespace scenes::art {

/// Deterministic noise for procedural art: the same seed and coordinates give the same value on
/// every machine and build (integer hashing, no library random engines whose output may differ).
namespace noise {

/// A well-mixed 32-bit hash of two integers and a seed.
std::uint32_t hash(std::int32_t x, std::int32_t y, std::uint32_t seed);
/// A number in [0, 1) from the hash.
float unit(std::int32_t x, std::int32_t y, std::uint32_t seed);
/// Smooth value noise in [0, 1), one lattice cell per unit of `x` and `y`; with `period` > 0 it
/// repeats every `period` cells, so a texture made from it tiles without a seam.
float value(float x, float y, std::uint32_t seed, std::int32_t period = 0);
/// `octaves` of value noise, each twice the frequency and half the weight of the last; [0, 1).
float fbm(float x, float y, std::uint32_t seed, int octaves, std::int32_t period = 0);
/// 0 below `e0`, 1 above `e1`, a smooth step between: how art blends one band into the next.
float smooth(float e0, float e1, float x);

}  // namespace noise

/// A small deterministic sequence of numbers for scattering (props, tints).
class ArtRandom {
public:
    explicit ArtRandom(std::uint32_t seed) : m_state(seed * 2654435761u + 0x9E3779B9u) {
        if (m_state == 0) m_state = 1;  // xorshift never leaves zero
    }
    /// [0, 1)
    float next();
    /// [low, high)
    float range(float low, float high) { return low + (high - low) * next(); }

private:
    std::uint32_t m_state;
};

}  // namespace scenes::art
