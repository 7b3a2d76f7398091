#pragma once

#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/render/RenderImage.h"

namespace ds {

class Camera;
class ImageEffect;

/// Renders the scene at the end of every frame. The headless model draws nothing but runs what
/// a frame would: for each active camera (in increasing depth) its image effects, chained from
/// the camera's image through temporary images to the screen, so effect code runs each frame.
class RenderSystem final : public EngineSystem {
public:
    RenderSystem();
    void frameEnd(Engine& engine) override;

    /// The screen image of the last frame (sized to `Screen`).
    const RenderImage& screen() const { return *m_screen; }
    /// Frames rendered.
    unsigned long long frames() const { return m_frames; }

private:
    std::unique_ptr<RenderImage> m_screen;
    std::vector<ImageEffect*> m_effects;  // reused every frame
    std::vector<Camera*> m_cameras;       // reused every frame
    unsigned long long m_frames = 0;
};

}  // namespace ds
