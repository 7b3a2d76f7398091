#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Matrix.h"

namespace ds {

class Engine;
class SceneObject;

/// A plain shape the renderer draws where a scene has no art: a collider, a volume, anything a
/// lower layer wants to see on screen. The renderer owns this description, so what feeds it
/// (the physics, through a layer above both) needs nothing of the renderer's insides and the
/// renderer needs nothing of the physics.
struct DebugShape {
    enum class Kind : std::uint8_t { Box, Sphere, Capsule, Mesh };
    /// What the shape stands for; the renderer picks its colour by it.
    enum class Role : std::uint8_t {
        Surface,  ///< a fixed triangle surface (roads, terrain)
        Scenery,  ///< another fixed shape
        Body,     ///< part of a moving body; `group` tells one body from another
        Wheel,    ///< a ball on a moving body
    };

    Kind kind = Kind::Box;
    Role role = Role::Scenery;
    /// The object the shape belongs to: its layer decides which cameras see it, and an object
    /// with art of its own (a mesh renderer on it or above it) is drawn as that art instead.
    const SceneObject* object = nullptr;
    /// Steady from frame to frame for one body (Body and Wheel).
    std::uint64_t group = 0;
    /// Places the shape's own frame in the world: its centre, rotation and the scale it takes.
    Mat4 pose{1.0f};
    Vec3 size{1.0f};      ///< Box: the edge lengths
    float radius = 0.5f;  ///< Sphere, Capsule
    float height = 2.0f;  ///< Capsule: end to end, along `axis`
    int axis = 1;         ///< Capsule: 0 x, 1 y, 2 z

    /// Mesh: triangles as index triples into `positions`, in the shape's own frame. The views
    /// stay valid while `owner` lives; the renderer keeps its GPU copy keyed by it.
    std::shared_ptr<const void> owner;
    std::span<const Vec3> positions;
    std::span<const std::uint32_t> indices;
};

/// Reports the debug shapes of an engine's scenes. Installed per engine
/// (`engine.services().install<DebugShapeSource>(...)`); with none installed the renderer draws
/// no debug shapes.
class DebugShapeSource {
public:
    virtual ~DebugShapeSource() = default;
    /// Appends the shapes to draw this frame, in a fixed order (creation order).
    virtual void collect(const Engine& engine, std::vector<DebugShape>& out) const = 0;
};

}  // namespace ds
