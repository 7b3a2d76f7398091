/*
 * Takes each image copy through the same steps: count it, record it while recording is on, then
 * hand it to the engine's backend if one is installed. The count is a single total shared by all
 * engines, and it rises even when no backend draws the copy.
 */
#include "platform/render/Graphics.h"

#include "platform/core/Assert.h"
#include "platform/render/GraphicsBackend.h"
#include "platform/render/Material.h"
#include "platform/render/RenderImage.h"
#include "platform/render/RenderRecorder.h"

namespace ds {

namespace {
unsigned long long g_blits = 0;
int mainTexId() {
    static const int id = Shader::propertyToID("_MainTex");
    return id;
}
}  // namespace

void Graphics::blit(Engine& engine, const Texture& source, RenderImage& destination, Material& material, int pass) {
    DS_ASSERT(pass >= 0 && pass < material.passCount(), "blit with a pass the material's shader does not have");
    // Set before the record is made and the backend runs, so both get the material with this
    // source bound.
    material.setTexture(mainTexId(), &source);
    ++g_blits;
    if (RenderRecorder::recording()) {
        RenderRecorder::record(BlitRecord{&source, &destination, destination.width(), destination.height(), pass, material});
    }
    if (GraphicsBackend* backend = GraphicsBackend::installed(engine)) backend->blit(source, destination, &material, pass);
}

void Graphics::blit(Engine& engine, const Texture& source, RenderImage& destination) {
    ++g_blits;
    if (RenderRecorder::recording()) {
        // Pass -1 with no material marks a plain copy, matching the backend call below.
        RenderRecorder::record(BlitRecord{&source, &destination, destination.width(), destination.height(), -1, std::nullopt});
    }
    if (GraphicsBackend* backend = GraphicsBackend::installed(engine)) backend->blit(source, destination, nullptr, -1);
}

unsigned long long Graphics::blitCount() { return g_blits; }

}  // namespace ds
