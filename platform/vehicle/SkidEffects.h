#pragma once

#include <array>
#include <cstddef>

#include "platform/core/Component.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TrailRenderer.h"
#include "platform/vehicle/CarController.h"

namespace ds {

class AudioSource;
class BodyPause;

/// A car's skids. A grounded wheel skids while its tyre slides sideways faster than
/// `slideThreshold`, or while its brake has locked it rolling faster than `lockSpeed`. While any
/// wheel skids the skid loop plays on `source`, louder and higher the harder the slide; each
/// skidding wheel lays a mark on the ground at its contact point, and smokes from `smokeSlip` on.
/// All of it stops when the slide ends, the body is paused or held kinematic, the game's time
/// stands still, or the component is disabled.
///
/// The marks and the smoke are a TrailRenderer and a ParticleSystem per wheel, on child objects
/// this component makes at creation. It reads the car once per frame.
class SkidEffects : public Component {
    DS_COMPONENT(SkidEffects)
public:
    static constexpr std::size_t kWheelCount = CarController::kWheelCount;

    Ref<CarController> car;   ///< found on the same object or above when left empty
    Ref<AudioSource> source;  ///< the skid loop; found on the same object when left empty
    Ref<BodyPause> pause;     ///< found on the same object or above when left empty
    /// m/s sideways a tyre must slide faster than to skid; below it a tyre only takes a bend
    float slideThreshold = 4.5f;
    float lockSpeed = 3.0f;       ///< m/s a locked wheel must roll faster than to skid
    float fullSlip = 12.0f;       ///< m/s of slide at which the loop is loudest and highest
    float minVolume = 0.35f;      ///< 0..1 just past the threshold
    float maxVolume = 1.0f;       ///< 0..1 at `fullSlip` and above
    float minPitch = 0.85f;
    float maxPitch = 1.2f;
    float smokeSlip = 7.0f;       ///< m/s of slide from which a skidding tyre smokes
    float markWidth = 0.22f;      ///< m; read when the marks are made
    float markSeconds = 8.0f;     ///< seconds a mark stays; read when the marks are made

    /// How fast `wheel` slides over the ground (m/s) when it skids by the rules above, else 0.
    static float skidSlip(const CarController::WheelState& wheel, float slideThreshold, float lockSpeed);
    /// 0 at `slideThreshold` and below .. 1 at `fullSlip` and above.
    static float intensityFor(float slip, float slideThreshold, float fullSlip);

    /// Some wheel skidded in the last frame.
    bool isSkidding() const { return m_slip > 0.0f; }
    /// The fastest skidding wheel's slide (m/s), 0 when none skids.
    float slip() const { return m_slip; }
    bool isWheelSkidding(std::size_t wheel) const { return m_wheelSlip[wheel] > 0.0f; }
    /// The skid loop is playing.
    bool isPlaying() const;
    /// The wheel's mark and smoke; null before creation.
    TrailRenderer* mark(std::size_t wheel) const { return m_marks[wheel].get(); }
    ParticleSystem* smoke(std::size_t wheel) const { return m_smoke[wheel].get(); }

    static void describe(TypeBuilder<SkidEffects>& t);

protected:
    void onCreate() override;
    void onStart() override;
    void onDisable() override;
    void onFrame() override;

private:
    void silence();

    std::array<Ref<TrailRenderer>, kWheelCount> m_marks;
    std::array<Ref<ParticleSystem>, kWheelCount> m_smoke;
    std::array<float, kWheelCount> m_wheelSlip{};
    float m_slip = 0.0f;
};

}  // namespace ds
