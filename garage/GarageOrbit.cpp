/*
 * Decides which of two camera rigs may move the garage view, the mouse rig or the touch rig, from
 * the input seen each frame. onFrame() works out the wanted rig and calls handOver() only when the
 * choice changes; onEnable() calls it as well, so control resumes with the rig last in use.
 * handOver() first fits the incoming rig's own settings to the camera's present place and then
 * enables it, and that order keeps the view continuous.
 */
#include "garage/GarageOrbit.h"

#include <algorithm>
#include <cmath>

#include "garage/CameraRotate.h"
#include "garage/TouchCam.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"

namespace game {

DS_DEFINE_COMPONENT(GarageOrbit, ds::Component)

void GarageOrbit::describe(ds::TypeBuilder<GarageOrbit>& t) {
    t.field("mouseRig", &GarageOrbit::mouseRig)
        .field("touchRig", &GarageOrbit::touchRig)
        .field("touchInUse", &GarageOrbit::touchInUse);
}

void GarageOrbit::onEnable() { handOver(); }

// Both rigs go off, whichever was active, but touchInUse keeps its value for the next onEnable().
void GarageOrbit::onDisable() {
    if (CameraRotate* mouse = mouseRig.get()) mouse->setEnabled(false);
    if (TouchCam* touch = touchRig.get()) touch->setEnabled(false);
}

void GarageOrbit::onFrame() {
    const ds::Input& in = ds::input(engine());
    bool touch = touchInUse;
    // Fingers are tested first, so mouse input in the same frame cannot take the view while the
    // screen is touched.
    if (in.touchCount() > 0) {
        touch = true;
        m_sinceTouch = 0.0f;
    } else if (in.getMouseButtonDown(0) || in.getMouseButtonDown(1) || in.getMouseButtonDown(2) ||
               in.getAxis("Mouse ScrollWheel") != 0.0f) {
        touch = false;
    } else if (touchInUse) {
        // Counts only frames with neither a finger nor mouse input, since each touch sets it back
        // to zero.
        m_sinceTouch += engine().time().deltaTime();
        if (m_sinceTouch >= kTouchHoldSeconds) touch = false;
    }
    // Without this return the active rig would be set up again on every frame.
    if (touch == touchInUse) return;
    // Must be stored before the call, because handOver() reads it to pick the rig.
    touchInUse = touch;
    handOver();
}

void GarageOrbit::handOver() {
    CameraRotate* mouse = mouseRig.get();
    TouchCam* touch = touchRig.get();
    // With no touch rig set, control falls through to the mouse rig even after a touch.
    if (touchInUse && touch != nullptr) {
        if (mouse != nullptr) mouse->setEnabled(false);
        ds::SceneObject* rig = touch->CameraRig.get();
        ds::SceneObject* camera = touch->Camera.get();
        if (rig != nullptr && camera != nullptr) {
            // Turn the rig to face the way the camera looks at it, keeping the camera where it is:
            // the finger then turns the view on from here.
            const ds::Vec3 position = camera->transform().position();
            const ds::Quat rotation = camera->transform().rotation();
            const ds::Vec3 toCentre = rig->transform().position() - position;
            // A camera exactly at the rig's centre has no direction to normalise, so the rig keeps
            // its angles.
            if (glm::length(toCentre) > 0.0f) {
                const ds::Vec3 look = glm::normalize(toCentre);
                touch->yrot = glm::degrees(std::atan2(look.x, look.z));
                // Looking down gives a positive pitch: a camera one unit above and one unit behind
                // the centre yields 45 degrees. A camera below the centre would give a negative
                // pitch and is held at 0.
                touch->xrot = std::clamp(glm::degrees(std::asin(std::clamp(-look.y, -1.0f, 1.0f))), 0.0f, 90.0f);
                rig->transform().setEulerAngles({touch->xrot, touch->yrot, 0.0f});
                // The camera hangs under the rig, so turning the rig carried it along; the saved
                // pose is put back afterwards.
                camera->transform().setPosition(position);
                camera->transform().setRotation(rotation);
            }
        }
        touch->setEnabled(true);
        return;
    }
    if (touch != nullptr) touch->setEnabled(false);
    if (mouse == nullptr) return;
    // The mouse rig re-centres at its average distance: make that the distance the camera is at.
    if (const ds::SceneObject* centre = mouse->targetObject.get()) {
        const float at = glm::distance(mouse->transform().position(), centre->transform().position());
        // Has to be set before the re-centring below, which uses it. A camera outside the rig's
        // limits gets the nearest limit: with limits 3 and 8, a distance of 10 becomes 8.
        mouse->averageDistance = std::clamp(at, mouse->minDistance, mouse->maxDistance);
    }
    if (mouse->enabled()) {
        mouse->Init();  // already on (the scene's first hand-over): re-centre all the same
    } else {
        mouse->setEnabled(true);  // switching on re-centres
    }
}

}  // namespace game
