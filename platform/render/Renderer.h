#pragma once

#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Material.h"

namespace ds {

/// Draws its object with materials. `sharedMaterials` are the scene's materials as authored;
/// `material()` is this renderer's own copy of the first one, made on first use, so changing it
/// (a scrolling offset) changes this object only.
class Renderer : public Component {
    DS_COMPONENT(Renderer)
public:
    std::vector<MaterialRef> sharedMaterials;

    /// This renderer's copy of the first shared material (an empty material when there is none).
    Material& material();
    /// Whether a copy has been made (tests, dumps).
    bool hasOwnMaterial() const { return m_material != nullptr; }

    static void describe(TypeBuilder<Renderer>& t);

private:
    std::unique_ptr<Material> m_material;
};

}  // namespace ds
