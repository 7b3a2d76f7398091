#include "platform/render/RenderSystem.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/GraphicsBackend.h"
#include "platform/render/ImageEffect.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/render/Screen.h"

namespace ds {

RenderSystem::RenderSystem()
    : m_screen(std::make_unique<RenderImage>("Screen", Screen::width(), Screen::height(), 24, RenderFormat::Rgba8)) {}

void RenderSystem::frameCameras(const Engine& engine, std::vector<Camera*>& out) {
    out.clear();
    for (Camera* camera : Camera::enabledCameras(engine)) {
        if (!camera->isDestroying()) out.push_back(camera);
    }
    // Stable by depth, by insertion: std::stable_sort takes a buffer from the heap on every
    // frame, for the few cameras a scene has.
    for (std::size_t i = 1; i < out.size(); ++i) {
        Camera* camera = out[i];
        std::size_t j = i;
        for (; j > 0 && camera->depth < out[j - 1]->depth; --j) out[j] = out[j - 1];
        out[j] = camera;
    }
    // A camera over the whole screen hides the screen cameras before it (the race camera under the
    // finish camera): they are not rendered at all.
    for (std::size_t i = out.size(); i-- > 0;) {
        if (!out[i]->coversScreen()) continue;
        std::size_t kept = 0;
        for (std::size_t j = 0; j < i; ++j) {
            if (out[j]->targetTexture) out[kept++] = out[j];
        }
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(kept), out.begin() + static_cast<std::ptrdiff_t>(i));
        break;
    }
}

PostProcessVolume* RenderSystem::cameraPasses(const Camera& camera, std::vector<ImageEffect*>& effects) {
    effects.clear();
    camera.object().getComponents(effects);
    std::erase_if(effects, [](const ImageEffect* e) { return !e->isActiveAndEnabled(); });
    PostProcessVolume* volume = camera.object().getComponent<PostProcessVolume>();
    return volume != nullptr && volume->motionBlurActive() ? volume : nullptr;
}

void RenderSystem::runPasses(const Camera& camera, std::span<ImageEffect* const> effects, PostProcessVolume* volume,
                             RenderImage& rendered, RenderImage& destination) {
    // Between passes the images are the size the camera drew at (smaller than the screen when the
    // renderer draws the scene at a lower resolution).
    const int width = rendered.width();
    const int height = rendered.height();
    if (volume != nullptr) {
        for (ImageEffect* effect : effects) {
            if (!effect->takeCameraMotionBlur(volume->shutterShare())) continue;
            volume->skipMotionBlur(camera);
            volume = nullptr;
            break;
        }
    }
    const std::size_t passes = effects.size() + (volume != nullptr ? 1u : 0u);
    RenderImage* source = &rendered;
    for (std::size_t i = 0; i < passes; ++i) {
        const bool last = i + 1 == passes;
        RenderImage& target = last ? destination : RenderImage::getTemporary(camera.engine(), width, height, 0, RenderFormat::Rgba8);
        if (i < effects.size()) {
            HookDispatch::renderImage(*effects[i], *source, target);
        } else {
            volume->renderMotionBlur(camera, *source, target);
        }
        if (source != &rendered) RenderImage::releaseTemporary(*source);
        source = &target;
    }
}

void RenderSystem::frameEnd(Engine& engine) {
    ++m_frames;
    if (m_screen->width() != Screen::width() || m_screen->height() != Screen::height()) {
        m_screen->setSize(Screen::width(), Screen::height());
    }
    if (const GraphicsBackend* backend = GraphicsBackend::installed(engine); backend != nullptr && backend->drawsFrames()) {
        return;
    }
    if (!m_runsPasses) return;
    frameCameras(engine, m_cameras);
    // By index: an effect may switch a camera off while it runs.
    for (std::size_t c = 0; c < m_cameras.size(); ++c) {
        Camera* camera = m_cameras[c];
        if (camera->isDestroying()) continue;
        PostProcessVolume* volume = cameraPasses(*camera, m_effects);
        if (m_effects.empty() && volume == nullptr) continue;
        RenderImage& rendered = RenderImage::getTemporary(engine, camera->pixelWidth(), camera->pixelHeight(), 24,
                                                          RenderFormat::Rgba8);
        RenderImage& destination = camera->targetTexture ? *camera->targetTexture.target : *m_screen;
        runPasses(*camera, m_effects, volume, rendered, destination);
        RenderImage::releaseTemporary(rendered);
    }
}

}  // namespace ds
