#pragma once

#include <memory>

#include "platform/core/Reflection.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

namespace ds {

/// A mesh named by a component field. Shared meshes live in the engine's `renderAssets` by name; code may
/// also hand a renderer a mesh of its own (a track's road), which lives as long as a pointer does.
struct MeshRef {
    std::shared_ptr<const Mesh> target;
    explicit operator bool() const { return target != nullptr; }
};

namespace detail {
Result<std::shared_ptr<const Mesh>> resolveMesh(const nlohmann::json& j, const SettingsContext& context);
}

template <>
struct FieldTraits<MeshRef> {
    static constexpr FieldKind kind = FieldKind::Asset;
    static void read(const MeshRef& v, FieldReading& r) { r.text = v.target ? v.target->name : ""; }
    static Status apply(MeshRef& v, const nlohmann::json& j, const SettingsContext& context) {
        auto found = detail::resolveMesh(j, context);
        if (!found.ok()) return found.error();
        v.target = std::move(found.value());
        return okStatus();
    }
};

/// Draws `mesh` at its object's world placement with the renderer's materials (the first one
/// for the whole mesh). Drawn while the renderer is enabled and its object active in hierarchy,
/// by every camera whose culling mask has the object's layer.
class MeshRenderer : public Renderer {
    DS_COMPONENT(MeshRenderer)
public:
    MeshRef mesh;
    bool castShadows = true;
    bool receiveShadows = true;

    static void describe(TypeBuilder<MeshRenderer>& t);
};

}  // namespace ds
