#pragma once

namespace ds {

class Engine;
class Material;
class RenderImage;
class Texture;

/// Image copies through material passes, the tool of image effects.
class Graphics {
public:
    /// Draws `source` into `destination` with `pass` of `material`, which samples the source as
    /// "_MainTex" (set on the material by this call). `pass` must be one of the material's passes.
    /// `engine`'s graphics backend, if it has one, runs the copy.
    static void blit(Engine& engine, const Texture& source, RenderImage& destination, Material& material, int pass);
    /// A plain copy.
    static void blit(Engine& engine, const Texture& source, RenderImage& destination);
    /// Copies run since the process started (cheap, always on).
    static unsigned long long blitCount();
};

}  // namespace ds
