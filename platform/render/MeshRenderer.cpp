#include "platform/render/MeshRenderer.h"

namespace ds {

DS_DEFINE_COMPONENT(MeshRenderer, Renderer)

void MeshRenderer::describe(TypeBuilder<MeshRenderer>& t) { t.field("mesh", &MeshRenderer::mesh); }

}  // namespace ds
