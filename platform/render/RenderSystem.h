#pragma once

#include <memory>
#include <span>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/render/RenderImage.h"

namespace ds {

class Camera;
class ImageEffect;
class PostProcessVolume;

/// Renders the scene at the end of every frame. The headless model draws nothing but runs what
/// a frame would: for each camera of the frame (`frameCameras`) its passes (`runPasses`), chained
/// from the camera's image through temporary images to the screen or the camera's target, so
/// effect code runs each frame. When a graphics backend draws the frame itself (the window), it
/// runs the same passes in the same order and this system leaves the frame to it.
class RenderSystem final : public EngineSystem {
public:
    RenderSystem();
    void frameEnd(Engine& engine) override;

    /// The screen image of the last frame (sized to `Screen`).
    const RenderImage& screen() const { return *m_screen; }
    /// Frames rendered.
    unsigned long long frames() const { return m_frames; }
    /// Whether frames with no graphics backend drawing them run the cameras' passes (the
    /// default). A headless run that reads no pixels turns them off: they would only feed images
    /// nobody looks at.
    void setRunsPasses(bool runs) { m_runsPasses = runs; }
    bool runsPasses() const { return m_runsPasses; }

    /// The cameras a frame renders, in the order it renders them: the enabled cameras of `engine`
    /// by increasing depth (equal depths in creation order), without the screen cameras that a
    /// later camera covering the whole screen hides. Replaces `out`.
    static void frameCameras(const Engine& engine, std::vector<Camera*>& out);
    /// The passes a camera's image goes through: its enabled image effects in component order
    /// (replaces `effects`), then, when the volume on its object asks for motion blur, that
    /// volume's pass (returned; nullptr when there is none).
    static PostProcessVolume* cameraPasses(const Camera& camera, std::vector<ImageEffect*>& effects);
    /// Runs the passes from `rendered` (the camera's image) into `destination`; the images in
    /// between are temporary ones of the rendered image's size. At least one pass.
    static void runPasses(const Camera& camera, std::span<ImageEffect* const> effects, PostProcessVolume* volume,
                          RenderImage& rendered, RenderImage& destination);

private:
    std::unique_ptr<RenderImage> m_screen;
    std::vector<ImageEffect*> m_effects;  // reused every frame
    std::vector<Camera*> m_cameras;       // reused every frame
    unsigned long long m_frames = 0;
    bool m_runsPasses = true;
};

}  // namespace ds
