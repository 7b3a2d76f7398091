/*
 * Decides on each frame whether one wheel leaves skid marks and smoke, from the controller's
 * grounded flag and sideways speed. The result goes into the trail's emitting flag, which
 * SkidTrail hands to its renderer in its late step, and the smoke follows the same flag. At
 * creation the object is placed just above the bottom of its wheel.
 */
#include "ai/SkidMarksAi.h"

#include <cmath>

#include "ai/AiCarContrtoller.h"
#include "ai/SkidTrail.h"
#include "ai/TyreSmoke.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/SphereCollider.h"

namespace Torvane {

DS_DEFINE_COMPONENT(SkidMarksAi, ds::Component)

namespace {
constexpr float kTrailLift = 0.03f;  // m above the bottom of the wheel
}

void SkidMarksAi::describe(ds::TypeBuilder<SkidMarksAi>& t) {
    t.field("skidMark", &SkidMarksAi::skidMark)
        .field("smoke", &SkidMarksAi::smoke)
        .field("carController", &SkidMarksAi::carController);
}

bool SkidMarksAi::emits(bool grounded, float sidewaysSpeed, float SkidEnable) {
    // The absolute value treats slides to the left and right alike; a speed equal to SkidEnable
    // does not emit.
    return grounded && std::abs(sidewaysSpeed) > SkidEnable;
}

void SkidMarksAi::onCreate() {
    skidMark = getComponent<SkidTrail>();
    smoke = getComponent<TyreSmoke>();
    // A trail starts with emitting on, so without this it could lay marks before the first onFrame
    // decides.
    if (SkidTrail* trail = skidMark.get()) trail->emitting = false;
    const ds::SceneObject* holder = object().parent();
    const ds::SceneObject* wheel = holder != nullptr ? holder->parent() : nullptr;
    const ds::SphereCollider* sphere = wheel != nullptr ? wheel->getComponent<ds::SphereCollider>() : nullptr;
    const float radius = sphere != nullptr ? sphere->radius : 0.0f;
    // A radius of 0.34 puts the object at -0.31; without a wheel or sphere collider the radius is
    // 0 and the height is +0.03.
    transform().setLocalPosition({0.0f, kTrailLift - radius, 0.0f});
    if (SkidTrail* trail = skidMark.get()) {
        // Copied once, so a later change to skidWidth does not reach the trail.
        if (const AiCarContrtoller* controller = carController.get()) trail->startWidth = controller->skidWidth;
    }
}

void SkidMarksAi::onEnable() {
    if (SkidTrail* trail = skidMark.get()) trail->visible = true;
}

void SkidMarksAi::onDisable() {
    if (SkidTrail* trail = skidMark.get()) trail->visible = false;
}

void SkidMarksAi::onFrame() {
    const AiCarContrtoller* controller = carController.get();
    SkidTrail* trail = skidMark.get();
    if (controller == nullptr || trail == nullptr) return;
    trail->emitting = emits(controller->grounded, controller->carVelocity.x, controller->SkidEnable);
    if (TyreSmoke* puff = smoke.get()) {
        if (trail->emitting) {
            puff->Play();
        } else {
            puff->Stop();
        }
    }
}

}  // namespace Torvane
