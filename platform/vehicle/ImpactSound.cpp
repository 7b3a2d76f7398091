/*
 * Turns the speed of a collision into a volume and plays the clip once at that volume, with
 * m_lastKnock as the one piece of state that carries over between hits and spaces the sounds out.
 */
#include "platform/vehicle/ImpactSound.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collision.h"

namespace ds {

DS_DEFINE_COMPONENT(ImpactSound, Component)

void ImpactSound::describe(TypeBuilder<ImpactSound>& t) {
    t.field("source", &ImpactSound::source)
        .field("clip", &ImpactSound::clip)
        .field("minImpactSpeed", &ImpactSound::minImpactSpeed)
        .field("fullImpactSpeed", &ImpactSound::fullImpactSpeed)
        .field("minIntervalSeconds", &ImpactSound::minIntervalSeconds);
}

float ImpactSound::volumeFor(float speed, float minSpeed, float fullSpeed) {
    // Written as a negated >= so that a NaN speed also gives silence.
    if (!(speed >= minSpeed)) return 0.0f;
    // With no range to scale over, full volume avoids a division by zero. Otherwise, with speeds 4
    // to 15, a hit at 9.5 gives 0.25 + 0.75 * 5.5 / 11 = 0.625.
    if (fullSpeed <= minSpeed) return 1.0f;
    // Even the lightest knock that sounds is heard.
    return std::clamp(0.25f + 0.75f * (speed - minSpeed) / (fullSpeed - minSpeed), 0.0f, 1.0f);
}

void ImpactSound::onStart() {
    if (!source) source = getComponent<AudioSource>();
}

void ImpactSound::onCollisionEnter(const Collision& contact) {
    AudioSource* audio = source.get();
    if (audio == nullptr || !clip || !audio->isActiveAndEnabled()) return;
    // Only the speed into the surface counts: sliding along a wall is no knock.
    const float speed = contact.contacts.empty()
                            ? glm::length(contact.relativeVelocity)
                            : std::abs(glm::dot(contact.relativeVelocity, contact.contacts.front().normal));
    const float volume = volumeFor(speed, minImpactSpeed, fullImpactSpeed);
    const double now = engine().time().unscaledTime();
    // A hit rejected here leaves m_lastKnock alone, so it does not extend the wait.
    if (volume <= 0.0f || now - m_lastKnock < static_cast<double>(minIntervalSeconds)) return;
    m_lastKnock = now;
    audio->playOneShot(clip, volume);
}

}  // namespace ds
