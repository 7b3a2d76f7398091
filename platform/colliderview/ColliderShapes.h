#pragma once

#include <vector>

#include "platform/render/DebugShapes.h"

namespace ds {

class Engine;

/// The solid colliders of an engine's live objects as debug shapes, placed and scaled as the
/// physics uses them: a fixed triangle mesh is a Surface, another collider with no rigid body
/// Scenery, a sphere on a body a Wheel and any other part of a body Body (grouped by the
/// body's object). Triggers are left out: nothing stands there.
class ColliderShapes final : public DebugShapeSource {
public:
    void collect(const Engine& engine, std::vector<DebugShape>& out) const override;
};

/// Lets `engine`'s renderer draw its colliders (ColliderShapes, owned by the engine).
void showCollidersInDebugView(Engine& engine);

}  // namespace ds
