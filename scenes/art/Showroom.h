#pragma once

#include "platform/render/Mesh.h"

namespace ds {
class Scene;
}

namespace scenes::art {

/// The garage's stage: a round tiled floor with the turntable the car stands on, a curved
/// backdrop, and the lights that show the car (a sun from above the camera's side, ambient fill).
void dressShowroom(ds::Scene& scene);

ds::Mesh showroomFloor();
ds::Mesh showroomBackdrop();

}  // namespace scenes::art
