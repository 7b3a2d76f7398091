#pragma once

namespace ds {

class Engine;
class Material;
class RenderImage;
class Texture;

/// The seam between the render model and a renderer that really draws (the window's OpenGL
/// renderer installs one). Without a backend `Graphics::blit` only counts and records, and the
/// headless `RenderSystem` runs the image effects itself.
class GraphicsBackend {
public:
    virtual ~GraphicsBackend() = default;

    /// Whether the backend draws the coming frame itself (cameras, effects, screen); then the
    /// headless `RenderSystem` leaves the frame to it, so no effect runs twice.
    virtual bool drawsFrames() const = 0;
    /// One image copy: `material` nullptr is a plain copy, else `pass` of its shader.
    virtual void blit(const Texture& source, RenderImage& destination, const Material* material, int pass) = 0;
    /// `image` is being destroyed: drop whatever the backend holds for it.
    virtual void forget(const RenderImage& image) = 0;

    /// The backend that draws `engine`'s frames (a window's renderer, where it is attached);
    /// nullptr uninstalls. The backend must outlive its installation.
    static void install(Engine& engine, GraphicsBackend* backend);
    /// The backend of `engine`, or nullptr: nothing draws it (headless).
    static GraphicsBackend* installed(Engine& engine);
};

}  // namespace ds
