#pragma once

#include "platform/render/Mesh.h"

namespace ds {
class SceneObject;
}

namespace scenes::art {

/// The cars' looks. Body meshes are made in the unit space of the garage's body parts (x, z from
/// -0.5 to 0.5 across and along, y = 0 at the part's origin and 1 at the body's shoulder), which
/// each car's part objects stretch to its own size; wheel parts are unit discs round x.
inline constexpr int kCarShapeCount = 6;

/// Body shell of car `car` (a distinct silhouette per car): painted panels in white vertex
/// colour (the paint material tints them), dark glass and trim.
ds::Mesh carBody(int car);
ds::Mesh tyre();
/// Rim style `style` (0..5), each a different spoke pattern.
ds::Mesh rim(int style);
/// Spoiler item `item` (0 the plain lip .. 3 the tall wing), in its part's unit space; its struts
/// reach down `1 + 2.4 × item` units, to the deck.
ds::Mesh spoiler(int item);
ds::Mesh lamps();
ds::Mesh tailLamps();

/// Gives a garage car (made by its car template) renderers on exactly the parts the garage
/// switches and recolours: one paint material per paint part, one texture per texture part, a
/// rim mesh per rim style on every wheel, the spoilers and the light colours.
void dressCar(ds::SceneObject& root, int car);
/// Gives the race's player car (a car body under the driving rig) its floor pan on the rig itself.
void dressRaceCar(ds::SceneObject& root);
/// Gives a computer car its body, tyres and rims; `rival` picks its shape and colour.
void dressAiCar(ds::SceneObject& car, int rival);

}  // namespace scenes::art
