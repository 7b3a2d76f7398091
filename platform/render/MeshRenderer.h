#pragma once

#include <string>

#include "platform/render/Renderer.h"

namespace ds {

/// Draws a mesh the game makes itself, named by `mesh`, with the renderer's materials.
class MeshRenderer : public Renderer {
    DS_COMPONENT(MeshRenderer)
public:
    std::string mesh;

    static void describe(TypeBuilder<MeshRenderer>& t);
};

}  // namespace ds
