/*
 * Turns a few car measurements into wheel positions, collider radii, joint springs and the
 * controller's ground ray length. layout computes the numbers without touching the scene, and
 * applyLayout writes them to the controller and to the wheels named by ReferencesAI. This is
 * repeated on each frame, so a changed field shows up on the next one and values set on the wheels
 * by other means are overwritten.
 */
#include "ai/VehicleEditorAI.h"

#include "ai/AiCarContrtoller.h"
#include "ai/ReferencesAI.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/SphereCollider.h"

namespace Torvane {

DS_DEFINE_COMPONENT(VehicleEditorAI, ds::Component)

void VehicleEditorAI::describe(ds::TypeBuilder<VehicleEditorAI>& t) {
    t.field("wheelRadious", &VehicleEditorAI::wheelRadious)
        .field("wheelYPosition", &VehicleEditorAI::wheelYPosition)
        .field("FrontWheelsZPosition", &VehicleEditorAI::FrontWheelsZPosition)
        .field("RearWheelsZPosition", &VehicleEditorAI::RearWheelsZPosition)
        .field("GapBetweenWheels", &VehicleEditorAI::GapBetweenWheels)
        .field("SuspentionForce", &VehicleEditorAI::SuspentionForce)
        .field("Damper", &VehicleEditorAI::Damper)
        .field("DeltaRayLength", &VehicleEditorAI::DeltaRayLength);
}

VehicleEditorAI::Layout VehicleEditorAI::layout() const {
    Layout l;
    // The wheel height is negative below the car's origin, so subtracting it lengthens the ray:
    // 0.34 + 0.1 - (-0.5) = 0.94 with the defaults.
    l.maxRayLength = wheelRadious + DeltaRayLength - wheelYPosition;
    l.wheels = {0.0f, wheelYPosition, 0.0f};
    // The order must match wheelObjects in applyLayout, which pairs the two arrays by index.
    l.wheelPositions = {ds::Vec3{-GapBetweenWheels, 0.0f, FrontWheelsZPosition},
                        ds::Vec3{GapBetweenWheels, 0.0f, FrontWheelsZPosition},
                        ds::Vec3{-GapBetweenWheels, 0.0f, RearWheelsZPosition},
                        ds::Vec3{GapBetweenWheels, 0.0f, RearWheelsZPosition}};
    l.radius = wheelRadious;
    l.positionSpring = SuspentionForce;
    l.positionDamper = Damper;
    return l;
}

void VehicleEditorAI::applyLayout() {
    const Layout l = layout();
    // Done before the ReferencesAI check, so a car without wheel references still gets its ray
    // length.
    if (AiCarContrtoller* controller = getComponent<AiCarContrtoller>()) controller->maxRayLength = l.maxRayLength;
    const ReferencesAI* refs = getComponent<ReferencesAI>();
    if (refs == nullptr) return;
    if (ds::SceneObject* container = refs->wheels.get()) container->transform().setLocalPosition(l.wheels);
    const std::array<ds::SceneObject*, 4> wheelObjects{refs->wheelFL.get(), refs->wheelFR.get(), refs->wheelRL.get(),
                                                       refs->wheelRR.get()};
    const ds::ConfigurableJoint* frontLeft =
        wheelObjects[0] != nullptr ? wheelObjects[0]->getComponent<ds::ConfigurableJoint>() : nullptr;
    // Read before the loop, which replaces the front-left drive as well. All the wheel joints get
    // this one limit, or the JointDrive default when the front-left wheel or its joint is absent.
    const float maximumForce = frontLeft != nullptr ? frontLeft->yDrive.maximumForce : ds::JointDrive{}.maximumForce;
    for (std::size_t i = 0; i < wheelObjects.size(); ++i) {
        ds::SceneObject* wheel = wheelObjects[i];
        // An unset wheel is skipped without shifting the others, because i still picks the
        // matching position.
        if (wheel == nullptr) continue;
        wheel->transform().setLocalPosition(l.wheelPositions[i]);
        if (auto* sphere = wheel->getComponent<ds::SphereCollider>()) sphere->radius = l.radius;
        if (auto* joint = wheel->getComponent<ds::ConfigurableJoint>()) {
            joint->yDrive = ds::JointDrive{l.positionSpring, l.positionDamper, maximumForce};
        }
    }
}

void VehicleEditorAI::onFrame() { applyLayout(); }

}  // namespace Torvane
