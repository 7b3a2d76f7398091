#pragma once

#include <cstdint>

namespace ds {

/// The one seeded generator behind every random pick (PCG32), so a seed reproduces a run on
/// every machine: no standard-library distributions, whose results differ between libraries.
class Random {
public:
    explicit Random(std::uint64_t seed = 0) { reseed(seed); }

    void reseed(std::uint64_t seed);
    std::uint32_t nextU32();
    /// Uniform in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    int range(int minInclusive, int maxExclusive);
    /// Uniform in [minInclusive, maxInclusive].
    float range(float minInclusive, float maxInclusive);
    /// Uniform in [0, 1].
    float value();

private:
    std::uint64_t m_state = 0;
    std::uint64_t m_increment = 0;
};

}  // namespace ds
