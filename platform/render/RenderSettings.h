#pragma once

#include "platform/core/Math.h"
#include "platform/core/Scene.h"
#include "platform/render/Material.h"

namespace ds {

/// The environment of one scene: its sky, fog, ambient light and reflections. A per-scene service
/// (`scene.service<RenderSettings>()`), so it goes with its scene and a newly loaded scene starts
/// from these defaults. The renderer reads it every frame; game code writes it.
class RenderSettings : public SceneService {
public:
    /// The sky material drawn behind everything; empty: a plain `fogColor` sky.
    MaterialRef skybox;
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    float fogDensity = 0.01f;  ///< exponential fog, per metre
    /// Light that reaches every surface from all around (the shade's colour), scaled by
    /// `ambientIntensity`. A dim sky blue by default, so the sun still makes the difference.
    Color ambientLight{0.21f, 0.23f, 0.26f, 1.0f};
    float ambientIntensity = 1.0f;     ///< multiplier, 0 and up
    float reflectionIntensity = 1.0f;  ///< how strongly the sky shows in reflections, 0..1
};

}  // namespace ds
