/*
 * Runs a particle simulation on the CPU, in world space. Each frame onFrame passes the frame time
 * to simulate, which ages and moves the live particles, drops the expired ones and then, while
 * playing, turns the emission rate into whole calls of emit. Play and Stop only flip the flag that
 * simulate reads.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace ds {

DS_DEFINE_COMPONENT(ParticleSystem, Component)

void ParticleSystem::describe(TypeBuilder<ParticleSystem>& t) {
    t.field("playOnAwake", &ParticleSystem::playOnAwake)
        .field("emissionRate", &ParticleSystem::emissionRate)
        .field("startLifetime", &ParticleSystem::startLifetime)
        .field("startSpeed", &ParticleSystem::startSpeed)
        .field("spreadAngle", &ParticleSystem::spreadAngle)
        .field("shapeRadius", &ParticleSystem::shapeRadius)
        .field("startSize", &ParticleSystem::startSize)
        .field("endSize", &ParticleSystem::endSize)
        .field("startColor", &ParticleSystem::startColor)
        .field("endColor", &ParticleSystem::endColor)
        .field("gravityModifier", &ParticleSystem::gravityModifier)
        .field("drag", &ParticleSystem::drag)
        .field("maxParticles", &ParticleSystem::maxParticles)
        .property("isPlaying", [](const ParticleSystem& p) { return p.isPlaying(); })
        .property("isAlive", [](const ParticleSystem& p) { return p.isAlive(); })
        .property("particleCount", [](const ParticleSystem& p) { return p.particleCount(); })
        .operation("Play", &ParticleSystem::Play)
        .operation("Stop", &ParticleSystem::Stop)
        .operation("Clear", &ParticleSystem::Clear);
}

void ParticleSystem::onCreate() {
    m_particles.reserve(maxParticles);
    m_random.reseed(creationOrder());
    if (playOnAwake) m_playing = true;
}

void ParticleSystem::onFrame() { simulate(engine().time().deltaTime()); }

void ParticleSystem::emit() {
    if (m_particles.size() >= maxParticles) return;
    const Transform& t = transform();
    const float angle = m_random.range(0.0f, glm::two_pi<float>());
    // The square root spreads points evenly over the disc's area: a random 0.25 gives half the
    // radius, within which a quarter of the area lies.
    const float radius = shapeRadius * std::sqrt(m_random.value());
    const Vec3 offset(std::cos(angle) * radius, 0.0f, std::sin(angle) * radius);
    // A direction within the cone around local up: tilt by up to the spread, turn at random.
    const float tilt = glm::radians(spreadAngle) * std::sqrt(m_random.value());
    const float turn = m_random.range(0.0f, glm::two_pi<float>());
    const Vec3 local(std::sin(tilt) * std::cos(turn), std::cos(tilt), std::sin(tilt) * std::sin(turn));
    Particle p;
    p.position = t.transformPoint(offset);
    p.velocity = t.transformDirection(local) * startSpeed;
    // With startLifetime 1.5 a particle gets 1.2 to 1.5 seconds; the floor keeps the lifetime
    // above zero for a zero or negative setting.
    p.lifetime = std::max(startLifetime * m_random.range(0.8f, 1.0f), 1e-3f);
    m_particles.push_back(p);
}

void ParticleSystem::simulate(float seconds) {
    if (seconds <= 0.0f) return;
    // Catches a maxParticles raised after onCreate, so emission below never reallocates partway.
    if (m_particles.capacity() < maxParticles) m_particles.reserve(maxParticles);
    const Vec3 gravity(0.0f, -9.81f * gravityModifier, 0.0f);
    // Raising to the power of the step makes drag independent of frame rate: drag 0.5 keeps about
    // 0.71 over half a second, and two such steps keep 0.5.
    const float keep = std::pow(std::clamp(1.0f - drag, 0.0f, 1.0f), seconds);
    for (Particle& p : m_particles) {
        p.age += seconds;
        p.velocity = p.velocity * keep + gravity * seconds;
        p.position += p.velocity * seconds;
    }
    // Expired particles go before emission, so their places under maxParticles are free in this
    // same step.
    std::erase_if(m_particles, [](const Particle& p) { return p.age >= p.lifetime; });
    if (!m_playing) {
        m_pending = 0.0f;
        return;
    }
    // At 20 per second and 0.016 s steps, 0.32 is owed each time; the fourth step reaches 1.28,
    // emits one and carries 0.28.
    m_pending += std::max(emissionRate, 0.0f) * seconds;
    while (m_pending >= 1.0f) {
        emit();
        // Paid off even when emit refuses at the cap, so no burst builds up for later.
        m_pending -= 1.0f;
    }
}

}  // namespace ds
