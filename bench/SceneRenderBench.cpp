// What the 3D scene costs to draw at 1280×720 on this machine's GL (software on the build
// machines): N lit, shadow-casting meshes of 192 triangles on a ground, one camera, at each
// shadow quality. Each iteration gathers the scene, renders the shadow map and the camera's view,
// and waits for GL to finish, so the time is the whole frame's drawing.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include <epoxy/gl.h>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/gl/GameWindow.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/ScenePainter.h"
#include "platform/ui/UiSystem.h"

namespace {

// A sphere of 8 rings × 12 segments: 192 triangles, smooth normals.
std::shared_ptr<const ds::Mesh> ball() {
    // Built on the first call and shared from then on, so the balls and the ground all point at
    // one mesh.
    static const std::shared_ptr<const ds::Mesh> made = [] {
        ds::Mesh m;
        m.name = "SceneRenderBench.ball";
        constexpr int kRings = 8, kSegments = 12;
        for (int r = 0; r <= kRings; ++r) {
            const float polar = 3.14159265f * static_cast<float>(r) / kRings;
            // The last column repeats the first one's place, giving 13 vertices a ring, so the
            // index arithmetic below needs no wrap at the seam.
            for (int s = 0; s <= kSegments; ++s) {
                const float azimuth = 6.2831853f * static_cast<float>(s) / kSegments;
                m.positions.emplace_back(std::sin(polar) * std::cos(azimuth), std::cos(polar),
                                         std::sin(polar) * std::sin(azimuth));
            }
        }
        for (int r = 0; r < kRings; ++r) {
            for (int s = 0; s < kSegments; ++s) {
                // Vertex a sits on ring r and b straight below it on the next ring: r = 1, s = 2
                // gives a = 15, b = 28 and the triangles 15, 16, 28 and 16, 29, 28. In the rows at
                // the poles one triangle of each pair collapses to almost no area, yet still
                // counts among the 192.
                const auto a = static_cast<std::uint32_t>(r * (kSegments + 1) + s);
                const auto b = a + kSegments + 1;
                m.indices.insert(m.indices.end(), {a, a + 1, b, a + 1, b + 1, b});
            }
        }
        m.computeNormals();
        return std::make_shared<const ds::Mesh>(std::move(m));
    }();
    return made;
}

void sceneDraw(benchmark::State& state) {
    // The final 0 keeps a driver already chosen in the environment; this has to be set before the
    // window opens, when SDL reads it.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ds::Engine engine;
    ds::Input input;
    ds::UiSystem ui{input};
    engine.addSystem(input);
    engine.addSystem(ui);
    ds::installInput(engine, &input);
    ds::WindowOptions options;
    options.vsync = false;
    auto window = ds::GameWindow::open(engine, input, ui, options);
    if (!window.ok()) {
        state.SkipWithError(window.error().message.c_str());
        ds::installInput(engine, nullptr);
        return;
    }
    window.value()->renderer().setDrawing(false);
    {
        // The painter lives in this inner block so that it is destroyed before the window is reset
        // below, while there is still a GL context.
        auto made = ds::ScenePainter::create();
        if (!made.ok()) {
            state.SkipWithError(made.error().message.c_str());
            return;
        }
        ds::ScenePainter painter = std::move(made.value());
        painter.setShadowQuality(static_cast<ds::ShadowQuality>(state.range(1)));

        ds::Material& paint = ds::renderAssets(engine).addMaterial(ds::Material("SceneRenderBench.paint", "Standard"));
        paint.setVector(ds::Shader::propertyToID("_Color"), {0.8f, 0.3f, 0.2f, 1.0f});
        const auto count = static_cast<int>(state.range(0));
        for (int i = 0; i < count; ++i) {
            ds::SceneObject& o = engine.createObject("Ball");
            // Rows of ten, 3 units apart and centred on x = 0: i = 23 lands at x = 3 * 3 - 13.5 =
            // -4.5, z = 2 * 3 + 4 = 10. A larger count only adds rows farther from the camera, up
            // to z = 91 for 300.
            o.transform().setPosition({static_cast<float>(i % 10) * 3.0f - 13.5f, 1.0f,
                                       static_cast<float>(i / 10) * 3.0f + 4.0f});
            auto& r = o.addComponent<ds::MeshRenderer>();
            r.mesh.target = ball();
            r.sharedMaterials.push_back(ds::MaterialRef{&paint});
        }
        ds::SceneObject& ground = engine.createObject("Ground");
        // The unit ball squashed to 400 across and 0.2 thick, its top at y = -0.9; it adds one
        // more mesh to the count asked for.
        ground.transform().setLocalScale({200.0f, 0.1f, 200.0f});
        ground.transform().setPosition({0.0f, -1.0f, 0.0f});
        auto& groundRenderer = ground.addComponent<ds::MeshRenderer>();
        groundRenderer.mesh.target = ball();
        ds::SceneObject& sun = engine.createObject("Sun");
        sun.transform().setEulerAngles({50.0f, -30.0f, 0.0f});
        sun.addComponent<ds::Light>();
        ds::SceneObject& cameraObject = engine.createObject("Camera");
        cameraObject.setTag("MainCamera");
        cameraObject.transform().setPosition({0.0f, 6.0f, -8.0f});
        cameraObject.transform().setEulerAngles({20.0f, 0.0f, 0.0f});
        const ds::Camera& camera = cameraObject.addComponent<ds::Camera>();
        ds::RenderSettings& settings = engine.activeScene().service<ds::RenderSettings>();
        settings.fog = true;
        // One engine frame runs before the timing starts; the loop then draws the scene as this
        // leaves it, without advancing it.
        engine.runFrame(1.0f / 60.0f);

        for (auto _ : state) {
            // Target, viewport and clear are set anew in each iteration, so none depends on the GL
            // state the painter left behind.
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, 1280, 720);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            painter.beginFrame(engine);
            painter.draw(engine, camera, 1280, 720);
            // Without this, GL may only have queued the commands, and their cost would fall in a
            // later iteration or outside the timing.
            glFinish();
        }
        // The last iteration's figures, not a sum over iterations, since the scene stays the same
        // throughout.
        state.counters["triangles"] = static_cast<double>(painter.lastStats().triangles);
        state.counters["draws"] = painter.lastStats().drawCalls;
    }
    window.value().reset();
    // Locals die in reverse order, so input goes before engine; the engine's pointer to it is
    // cleared first.
    ds::installInput(engine, nullptr);
}
// Meshes × shadow quality (0 off, 1 low, 2 high).
BENCHMARK(sceneDraw)
    ->ArgsProduct({{20, 100, 300}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);

}  // namespace
