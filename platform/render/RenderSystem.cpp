#include "platform/render/RenderSystem.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/ImageEffect.h"
#include "platform/render/Screen.h"

namespace ds {

RenderSystem::RenderSystem()
    : m_screen(std::make_unique<RenderImage>("Screen", Screen::width(), Screen::height(), 24, RenderFormat::Rgba8)) {}

void RenderSystem::frameEnd(Engine& engine) {
    ++m_frames;
    if (m_screen->width() != Screen::width() || m_screen->height() != Screen::height()) {
        m_screen->setSize(Screen::width(), Screen::height());
    }
    m_cameras.assign(Camera::enabledCameras().begin(), Camera::enabledCameras().end());
    std::stable_sort(m_cameras.begin(), m_cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    // By index: an effect may switch a camera off while it runs.
    for (std::size_t c = 0; c < m_cameras.size(); ++c) {
        Camera* camera = m_cameras[c];
        if (camera->isDestroying() || &camera->object().scene().engine() != &engine) continue;
        m_effects.clear();
        camera->object().getComponents(m_effects);
        std::erase_if(m_effects, [](const ImageEffect* e) { return !e->isActiveAndEnabled(); });
        if (m_effects.empty()) continue;

        const int width = camera->pixelWidth();
        const int height = camera->pixelHeight();
        RenderImage& rendered = RenderImage::getTemporary(width, height, 24, RenderFormat::Rgba8);
        RenderImage* source = &rendered;
        for (std::size_t i = 0; i < m_effects.size(); ++i) {
            const bool last = i + 1 == m_effects.size();
            RenderImage& destination = last ? *m_screen : RenderImage::getTemporary(width, height, 0, RenderFormat::Rgba8);
            HookDispatch::renderImage(*m_effects[i], *source, destination);
            if (source != &rendered) RenderImage::releaseTemporary(*source);
            source = &destination;
        }
        RenderImage::releaseTemporary(rendered);
    }
}

}  // namespace ds
