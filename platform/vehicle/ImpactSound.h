#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace ds {

class AudioSource;
struct Collision;

/// A car's knocks: on a collision hard enough (speed into the surface, not along it), plays `clip`
/// once on its source, louder the harder the hit, at most once per `minIntervalSeconds` so a car
/// grinding along a wall does not rattle. Goes on the object of the car's rigid body.
class ImpactSound : public Component {
    DS_COMPONENT(ImpactSound)
public:
    Ref<AudioSource> source;          ///< found on the same object when left empty
    AudioClipRef clip;
    float minImpactSpeed = 4.0f;      ///< m/s into the surface below which nothing sounds
    float fullImpactSpeed = 15.0f;    ///< m/s at and above which it plays at full volume
    float minIntervalSeconds = 0.3f;  ///< unscaled seconds between two knocks

    /// Volume scale 0..1 for a hit at `speed` m/s into the surface.
    static float volumeFor(float speed, float minSpeed, float fullSpeed);

    static void describe(TypeBuilder<ImpactSound>& t);

protected:
    void onStart() override;
    void onCollisionEnter(const Collision& contact) override;

private:
    double m_lastKnock = -1.0e9;
};

}  // namespace ds
