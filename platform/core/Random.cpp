/*
 * Turns a seed into a repeatable stream of numbers. Both range functions and value draw through
 * nextU32, so the order and number of calls decide what each caller gets.
 */
#include "platform/core/Random.h"

namespace ds {

void Random::reseed(std::uint64_t seed) {
    m_state = 0;
    // The increment must be odd for the state to run through all 2^64 values.
    m_increment = (seed << 1u) | 1u;
    nextU32();
    m_state += 0x853c49e6748fea9bULL ^ seed;
    nextU32();
}

std::uint32_t Random::nextU32() {
    const std::uint64_t old = m_state;
    m_state = old * 6364136223846793005ULL + m_increment;
    const auto xorShifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rotation = static_cast<std::uint32_t>(old >> 59u);
    return (xorShifted >> rotation) | (xorShifted << ((32u - rotation) & 31u));
}

int Random::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Rejection keeps every value equally likely.
    const std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % span);
    // For a span of 10, 2^32 % 10 is 6, so draws from 4294967290 up are thrown away and repeated.
    std::uint64_t draw = 0;
    do {
        draw = nextU32();
    } while (draw >= limit);
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(draw % span));
}

float Random::value() { return static_cast<float>(nextU32() >> 8) / static_cast<float>((1u << 24) - 1u); }

float Random::range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * value();
}

}  // namespace ds
