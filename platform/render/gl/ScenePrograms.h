#pragma once

#include <array>
#include <memory>

#include "platform/core/Result.h"
#include "platform/render/gl/GlProgram.h"

namespace ds {

/// Which mesh shader a draw needs (see SceneShaders.h for what each switch does).
struct MeshVariant {
    bool lit = true;
    bool flatNormals = false;
    bool textured = false;
    bool specular = false;
    bool fog = false;
    int shadowTaps = 0;  ///< 0, 1 or 4

    static constexpr int kCount = 96;
    int key() const;
};

struct MeshProgram {
    GlProgram program;
    GLint model = -1, normalMatrix = -1, viewProjection = -1, uvTransform = -1, mainTex = -1, color = -1,
          glossiness = -1, cameraPosition = -1, sunDirection = -1, sunColor = -1, ambient = -1, reflection = -1,
          shadowMap = -1, shadowMatrix = -1, shadowTexel = -1, shadowOffset = -1, skyZenith = -1, skyHorizon = -1,
          skyGround = -1, fogColor = -1, fogDensity = -1;
};

struct SkyProgram {
    GlProgram program;
    GLint inverseViewProjection = -1, camera = -1, stars = -1, zenith = -1, horizon = -1, ground = -1, fogColor = -1,
          fogDensity = -1;
};

struct EffectProgram {
    GlProgram program;
    GLint viewProjection = -1, texture = -1, camera = -1, fogColor = -1, fogDensity = -1;
};

/// The scene painter's shader programs. Variants are compiled the first time a draw needs them;
/// `prepare` compiles each kind once at once (and keeps none but the shadow's), so a shader that
/// does not compile is reported when the painter is made. Needs a current GL context; move-only.
class ScenePrograms {
public:
    /// The error names the shader that failed.
    Status prepare();
    /// nullptr when the variant does not compile (logged once; the draws that need it are skipped).
    const MeshProgram* mesh(const MeshVariant& variant);
    const SkyProgram* sky(bool stars, bool fog);
    const EffectProgram* effect(bool fog);
    const GlProgram& shadow() const { return m_shadow; }
    GLint shadowLightModel() const { return m_shadowLightModel; }
    /// Deletes the mesh, sky and effect programs built so far (a scene or quality change: the next
    /// frames build the ones they use again). The software renderer keeps about a megabyte per
    /// linked program, and one scene's set is little use to the next.
    void releaseVariants();
    /// Mesh, sky and effect programs held now (tests).
    int variantCount() const;

private:
    template <class P>
    struct Slot {
        std::unique_ptr<P> program;
        bool failed = false;
    };
    Result<std::unique_ptr<MeshProgram>> buildMesh(const MeshVariant& variant) const;
    Result<std::unique_ptr<SkyProgram>> buildSky(bool stars, bool fog) const;
    Result<std::unique_ptr<EffectProgram>> buildEffect(bool fog) const;

    std::array<Slot<MeshProgram>, MeshVariant::kCount> m_meshes;
    std::array<Slot<SkyProgram>, 4> m_skies;
    std::array<Slot<EffectProgram>, 2> m_effects;
    GlProgram m_shadow;
    GLint m_shadowLightModel = -1;
};

}  // namespace ds
