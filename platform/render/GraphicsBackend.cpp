#include "platform/render/GraphicsBackend.h"

namespace ds {

namespace {
GraphicsBackend* g_backend = nullptr;
}

void GraphicsBackend::install(GraphicsBackend* backend) { g_backend = backend; }
GraphicsBackend* GraphicsBackend::installed() { return g_backend; }

}  // namespace ds
