/*
 * Keeps the backend among the engine's own services, so different engines can have different
 * backends.
 */
#include "platform/render/GraphicsBackend.h"

#include "platform/core/Engine.h"

namespace ds {

void GraphicsBackend::install(Engine& engine, GraphicsBackend* backend) { engine.services().install(backend); }
GraphicsBackend* GraphicsBackend::installed(Engine& engine) { return engine.services().find<GraphicsBackend>(); }

}  // namespace ds
