/*
 * Builds the painter's shader programs from shared sources, with a block of #define lines
 * selecting the features of each variant. prepare test-compiles the fullest variants at start-up
 * and keeps only the shadow program. After that, mesh, sky and effect turn their options into a
 * slot index, and fetch builds the program the first time that slot is asked for. A failed build
 * is remembered in its slot and gives null, so callers must check the pointer before drawing.
 */
#include "platform/render/gl/ScenePrograms.h"

#include <string>

#include <fmt/format.h>

#include "platform/core/Log.h"
#include "platform/render/gl/SceneShaders.h"

namespace ds {

namespace {

// GLSL wants #version ahead of everything but comments and blank space, so each set of defines
// starts with this string.
constexpr const char* kVersion = "#version 330 core\n";

// A feature that is off gets no define at all, while SHADOW_TAPS is always written, even as 0.
std::string meshDefines(const MeshVariant& v) {
    std::string d;
    if (v.lit) d += "#define LIT 1\n";
    if (v.flatNormals) d += "#define FLAT_NORMALS 1\n";
    if (v.textured) d += "#define TEXTURED 1\n";
    if (v.specular) d += "#define SPECULAR 1\n";
    if (v.fog) d += "#define FOG 1\n";
    d += fmt::format("#define SHADOW_TAPS {}\n", v.shadowTaps);
    return d;
}

// Returns the slot's program, building it on first use. A failure is logged once and marks the
// slot; later calls return null at once instead of compiling again every frame.
template <class Slot, class Build>
auto* fetch(Slot& slot, Build&& build) {
    if (slot.program || slot.failed) return slot.program.get();
    auto made = build();
    if (made.ok()) {
        slot.program = std::move(made.value());
    } else {
        slot.failed = true;
        Log::error("render: {}; its draws are skipped", made.error().message);
    }
    return slot.program.get();
}

}  // namespace

// Packs the variant into an index for m_meshes: five flag bits, then the tap band times 32. Taps
// fall into bands 0, 1 to 3, and 4 or more. Lit, textured and fog with 4 taps gives 1 + 4 + 16 +
// 64 = 85; the highest key is 31 + 64 = 95, so the table needs 96 slots.
int MeshVariant::key() const {
    const int taps = shadowTaps >= 4 ? 2 : shadowTaps >= 1 ? 1 : 0;
    return (lit ? 1 : 0) | (flatNormals ? 2 : 0) | (textured ? 4 : 0) | (specular ? 8 : 0) | (fog ? 16 : 0) |
           (taps * 32);
}

Result<std::unique_ptr<MeshProgram>> ScenePrograms::buildMesh(const MeshVariant& v) const {
    using namespace scene_shaders;
    const std::string defines = kVersion + meshDefines(v);
    // Both stages get the same defines, so the outputs of one match the inputs of the other.
    auto built = GlProgram::build(v.lit ? "lit mesh shader" : "unlit mesh shader", defines + kMeshVertex,
                                  defines + kSkyFunction + kFogFunction + kMeshFragment);
    if (!built.ok()) return built.error();
    auto p = std::make_unique<MeshProgram>();
    p->program = std::move(built.value());
    // Uniform locations are fixed once a program is linked, so they are looked up here and drawing
    // needs no search by name.
    const auto at = [&p](const char* name) { return p->program.uniform(name); };
    p->model = at("uModel");
    p->normalMatrix = at("uNormalMatrix");
    p->viewProjection = at("uViewProjection");
    p->uvTransform = at("uUvTransform");
    p->mainTex = at("uMainTex");
    p->color = at("uColor");
    p->glossiness = at("uGlossiness");
    p->cameraPosition = at("uCameraPosition");
    p->sunDirection = at("uSunDirection");
    p->sunColor = at("uSunColor");
    p->ambient = at("uAmbient");
    p->reflection = at("uReflection");
    p->shadowMap = at("uShadowMap");
    p->shadowMatrix = at("uShadowMatrix");
    p->shadowTexel = at("uShadowTexel");
    p->shadowOffset = at("uShadowOffset");
    p->skyZenith = at("uSkyZenith");
    p->skyHorizon = at("uSkyHorizon");
    p->skyGround = at("uSkyGround");
    p->fogColor = at("uFogColor");
    p->fogDensity = at("uFogDensity");
    return p;
}

Result<std::unique_ptr<SkyProgram>> ScenePrograms::buildSky(bool stars, bool fog) const {
    using namespace scene_shaders;
    std::string defines = kVersion;
    // The grid size is handed over from the C++ constants, so the shader has no second copy to
    // keep in step.
    defines += fmt::format("#define SKY_COLUMNS {}\n#define SKY_ROWS {}\n", kSkyColumns, kSkyRows);
    if (stars) defines += "#define STARS 1\n";
    if (fog) defines += "#define FOG 1\n";
    const std::string functions = std::string(kSkyFunction) + kFogFunction;
    auto built = GlProgram::build("sky shader", defines + functions + kSkyVertex, defines + functions + kSkyFragment);
    if (!built.ok()) return built.error();
    auto p = std::make_unique<SkyProgram>();
    p->program = std::move(built.value());
    const auto at = [&p](const char* name) { return p->program.uniform(name); };
    p->inverseViewProjection = at("uInverseViewProjection");
    p->camera = at("uCameraPosition");
    p->stars = at("uStars");
    p->zenith = at("uSkyZenith");
    p->horizon = at("uSkyHorizon");
    p->ground = at("uSkyGround");
    p->fogColor = at("uFogColor");
    p->fogDensity = at("uFogDensity");
    return p;
}

Result<std::unique_ptr<EffectProgram>> ScenePrograms::buildEffect(bool fog) const {
    using namespace scene_shaders;
    std::string defines = kVersion;
    if (fog) defines += "#define FOG 1\n";
    // The vertex source goes in without the defines and must carry its own version line; only the
    // fragment stage changes with fog.
    auto built = GlProgram::build("effect shader", kEffectVertex, defines + kFogFunction + kEffectFragment);
    if (!built.ok()) return built.error();
    auto p = std::make_unique<EffectProgram>();
    p->program = std::move(built.value());
    const auto at = [&p](const char* name) { return p->program.uniform(name); };
    p->viewProjection = at("uViewProjection");
    p->texture = at("uTexture");
    p->camera = at("uCameraPosition");
    p->fogColor = at("uFogColor");
    p->fogDensity = at("uFogDensity");
    return p;
}

// Needs a current GL context. The first failure ends it and is returned, so a broken shader shows
// up at start-up and not in the middle of a scene.
Status ScenePrograms::prepare() {
    auto shadow = GlProgram::build("shadow shader", scene_shaders::kShadowVertex, scene_shaders::kShadowFragment);
    if (!shadow.ok()) return shadow.error();
    m_shadow = std::move(shadow.value());
    m_shadowLightModel = m_shadow.uniform("uLightModel");
    // The richest variant of each kind: every line of the shaders is compiled once here. Not
    // kept (but the shadow's): a scene draws with the few variants its quality and looks need,
    // and a linked program holds about a megabyte.
    MeshVariant richest;
    richest.textured = true;
    richest.specular = true;
    richest.fog = true;
    richest.shadowTaps = 4;
    // Lit and unlit take different paths through the mesh shader, so each needs its own trial
    // build.
    for (const bool lit : {true, false}) {
        richest.lit = lit;
        auto built = buildMesh(richest);
        if (!built.ok()) return built.error();
    }
    auto sky = buildSky(true, true);
    if (!sky.ok()) return sky.error();
    auto effect = buildEffect(true);
    if (!effect.ok()) return effect.error();
    return okStatus();
}

// Frees the built programs but not the shadow's. Pointers handed out earlier by mesh, sky or
// effect dangle after this and must be fetched again; the next request rebuilds its variant.
void ScenePrograms::releaseVariants() {
    // A variant that did not compile stays marked: it would fail again, and be logged again.
    for (auto& slot : m_meshes) slot.program.reset();
    for (auto& slot : m_skies) slot.program.reset();
    for (auto& slot : m_effects) slot.program.reset();
}

// Counts programs held right now; failed slots and the shadow program are left out.
int ScenePrograms::variantCount() const {
    int count = 0;
    const auto add = [&count](const auto& slots) {
        for (const auto& slot : slots) count += slot.program ? 1 : 0;
    };
    add(m_meshes);
    add(m_skies);
    add(m_effects);
    return count;
}

// The returned pointer is borrowed: the slot owns the program until releaseVariants.
const MeshProgram* ScenePrograms::mesh(const MeshVariant& variant) {
    return fetch(m_meshes[static_cast<std::size_t>(variant.key())], [&] { return buildMesh(variant); });
}

// Stars add 1 and fog adds 2, so the four combinations use slots 0 to 3.
const SkyProgram* ScenePrograms::sky(bool stars, bool fog) {
    return fetch(m_skies[static_cast<std::size_t>((stars ? 1 : 0) | (fog ? 2 : 0))],
                 [&] { return buildSky(stars, fog); });
}

const EffectProgram* ScenePrograms::effect(bool fog) {
    return fetch(m_effects[fog ? 1 : 0], [&] { return buildEffect(fog); });
}

}  // namespace ds
