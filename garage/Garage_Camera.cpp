/*
 * Moves the garage camera to a chosen station and hands the view to the orbit component on
 * arrival. changeCam is the switch between the two states: SwitchTarget() picks a station and sets
 * it through ChangeToFixedCamera(), onFrame() glides while it is set, and EnableOrbitCamera()
 * clears it. The orbit component is enabled exactly when gliding ends, so the two do not move the
 * camera together.
 */
#include "garage/Garage_Camera.h"

#include <algorithm>

#include "platform/core/Engine.h"

namespace game {

DS_DEFINE_COMPONENT(Garage_Camera, ds::Component)

void Garage_Camera::describe(ds::TypeBuilder<Garage_Camera>& t) {
    t.field("OrbitCam", &Garage_Camera::OrbitCam)
        .field("target", &Garage_Camera::target)
        .field("currentTarget", &Garage_Camera::currentTarget)
        .field("mainCam", &Garage_Camera::mainCam)
        .field("smoothTime", &Garage_Camera::smoothTime)
        .field("velocity", &Garage_Camera::velocity)
        .field("points", &Garage_Camera::points)
        .field("changeCam", &Garage_Camera::changeCam)
        .operation("SwitchTarget", &Garage_Camera::SwitchTarget)
        .operation("ChangeToFixedCamera", &Garage_Camera::ChangeToFixedCamera)
        .operation("EnableOrbitCamera", &Garage_Camera::EnableOrbitCamera);
}

void Garage_Camera::onStart() {
    DS_ASSERT(!points.empty(), "Garage_Camera needs at least one station in points");
    // Checked again after the assertion, so an empty list leaves currentTarget as it was instead
    // of reading a missing element.
    if (!points.empty()) currentTarget = points.front();
    // The first station is reached before the player can orbit.
    ChangeToFixedCamera();
}

void Garage_Camera::onFrame() {
    // At rest the orbit camera has the view; moving it here would fight the player's orbit.
    if (!changeCam) return;
    // smoothTime is a rate here, not a duration: 0.3 at 1/60 second gives 0.005, so a camera 4
    // units away ends the frame 3.98 away.
    const float t = std::clamp(smoothTime * engine().time().deltaTime(), 0.0f, 1.0f);
    // Stays true when there is no station, so the orbit gets the view back in the same frame.
    bool resting = true;
    if (const ds::SceneObject* station = currentTarget.get()) {
        const ds::Vec3 from = transform().position();
        const ds::Vec3 to = station->transform().position();
        const ds::Vec3 next = from + (to - from) * t;
        resting = glm::distance(next, to) <= kRestDistance;
        // Moving by a fraction would never quite arrive, so within kRestDistance the camera is put
        // exactly on the station.
        transform().setPosition(resting ? to : next);
    }
    // Aimed after the move, so the direction fits the new position, and before the hand-over, so
    // the orbit takes over from the finished pose.
    if (const ds::SceneObject* look = target.get()) transform().lookAt(look->transform().position());
    if (resting) EnableOrbitCamera();
}

void Garage_Camera::SwitchTarget(std::int32_t id) {
    // An id outside the list is ignored and leaves a glide or the orbit running as it was.
    if (id < 0 || static_cast<std::size_t>(id) >= points.size()) return;
    currentTarget = points[static_cast<std::size_t>(id)];
    ChangeToFixedCamera();
}

void Garage_Camera::ChangeToFixedCamera() {
    changeCam = true;
    if (ds::Component* orbit = OrbitCam.get()) orbit->setEnabled(false);
}

void Garage_Camera::EnableOrbitCamera() {
    changeCam = false;
    if (ds::Component* orbit = OrbitCam.get()) orbit->setEnabled(true);
}

}  // namespace game
