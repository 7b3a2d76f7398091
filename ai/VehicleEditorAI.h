#pragma once

#include <array>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace Torvane {

class AiCarContrtoller;
class ReferencesAI;

/// Lays out an AI car's four wheels from a few numbers: their places, collider radius and spring
/// joints, and the length of the controller's ground ray. Runs every frame while enabled; the
/// car's `ReferencesAI` switches it off, and the car templates apply the layout when they build.
class VehicleEditorAI : public ds::Component {
    DS_COMPONENT(VehicleEditorAI)
public:
    float wheelRadious = 0.34f;           ///< m
    float wheelYPosition = -0.5f;         ///< m, local height of the wheel container
    float FrontWheelsZPosition = 1.5f;    ///< m
    float RearWheelsZPosition = -1.5f;    ///< m
    float GapBetweenWheels = 1.0f;        ///< m from the centre line to each wheel
    float SuspentionForce = 10000.0f;     ///< N/m, the joints' position spring
    float Damper = 100.0f;                ///< N·s/m
    float DeltaRayLength = 0.1f;          ///< m the ground ray reaches below the wheels

    /// Every number the layout sets.
    struct Layout {
        float maxRayLength = 0.0f;
        ds::Vec3 wheels{0.0f};
        /// Front-left, front-right, rear-left, rear-right.
        std::array<ds::Vec3, 4> wheelPositions{};
        float radius = 0.0f;
        float positionSpring = 0.0f;
        float positionDamper = 0.0f;
    };
    Layout layout() const;

    /// Sets the layout on the wheels named by the `ReferencesAI` on this object and on the
    /// controller here; the joints keep the front-left drive's maximum force.
    void applyLayout();

    static void describe(ds::TypeBuilder<VehicleEditorAI>& t);

protected:
    void onFrame() override;
};

}  // namespace Torvane
