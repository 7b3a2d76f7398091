#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Random.h"

namespace ds {

/// Puffs of smoke, dust or sparks from its object. While playing it emits `emissionRate`
/// particles a second from a disc of `shapeRadius` around its object, each moving off along the
/// object's up axis within `spreadAngle` at `startSpeed`; a particle lives `startLifetime`
/// seconds of game time, its size and colour going from start to end values. After `Stop()` no
/// new particle is made and the live ones finish their lives, so the system stays alive until the
/// last one is gone. Particles live in the world: moving the object leaves them behind. The window's
/// renderer draws them as soft round sprites facing the camera, blended by alpha.
class ParticleSystem : public Component {
    DS_COMPONENT(ParticleSystem)
public:
    bool playOnAwake = true;
    float emissionRate = 20.0f;   ///< particles per second while playing
    float startLifetime = 1.5f;   ///< seconds
    float startSpeed = 1.0f;      ///< m/s
    float spreadAngle = 25.0f;    ///< degrees off the object's up axis
    float shapeRadius = 0.1f;     ///< m
    float startSize = 0.3f;       ///< m across
    float endSize = 1.0f;         ///< m across
    Color startColor{1.0f, 1.0f, 1.0f, 0.6f};
    Color endColor{1.0f, 1.0f, 1.0f, 0.0f};
    float gravityModifier = 0.0f;  ///< multiple of 9.81 m/s² downwards (negative rises)
    float drag = 0.0f;             ///< share of speed lost per second, 0..1
    std::size_t maxParticles = 200;

    struct Particle {
        Vec3 position{0.0f};
        Vec3 velocity{0.0f};
        float age = 0.0f;       ///< seconds
        float lifetime = 1.0f;  ///< seconds
    };

    void Play() { m_playing = true; }
    void Stop() { m_playing = false; }
    /// Removes every live particle at once.
    void Clear() { m_particles.clear(); }
    bool isPlaying() const { return m_playing; }
    /// Playing, or particles still alive.
    bool isAlive() const { return m_playing || !m_particles.empty(); }
    std::size_t particleCount() const { return m_particles.size(); }
    std::span<const Particle> particles() const { return m_particles; }
    /// 0 for a particle just made, 1 for one at the end of its life.
    static float lifeFraction(const Particle& p) { return p.lifetime > 0.0f ? std::min(p.age / p.lifetime, 1.0f) : 1.0f; }

    /// Advances the particles by `seconds` and emits while playing (onFrame does it with the frame time).
    void simulate(float seconds);

    static void describe(TypeBuilder<ParticleSystem>& t);

protected:
    void onCreate() override;
    void onFrame() override;

private:
    void emit();

    std::vector<Particle> m_particles;  // reserved once: a steady frame allocates nothing
    float m_pending = 0.0f;             // fractional particles owed to the emission rate
    bool m_playing = false;
    // Its own generator: the look of smoke must not move the game's seeded random picks.
    Random m_random;
};

}  // namespace ds
