/*
 * Draws scenes through a separate ScenePainter into an offscreen framebuffer and checks the pixels
 * and the painter's draw counts. The fixture opens the window first, for its GL context, switches
 * the window's own drawing off, and then makes the painter, the framebuffer and a camera. Tests
 * add boxes, lights and materials to the engine and call render, which steps the engine, clears,
 * draws and returns the image top row first. pixelOf uses the same camera to find where a world
 * point lands, so tests can look at chosen spots on a surface.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include <epoxy/gl.h>

#include <glm/gtc/matrix_transform.hpp>

#include "DisplayFixture.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/gl/ScenePainter.h"

namespace ds::test {
namespace {

// A unit cube with a face of four corners per side, so each face is flat-lit and has uvs 0..1.
std::shared_ptr<const Mesh> cube() {
    // Built on the first call and shared by every box after that; the mesh is const, so one test
    // cannot change it for the next.
    static const std::shared_ptr<const Mesh> made = [] {
        Mesh m;
        m.name = "ScenePainterTest.cube";
        const Vec3 normals[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        for (const Vec3& n : normals) {
            // For the top and bottom faces the cross product with the y axis would be zero, and
            // normalizing it would give NaN, so those take +x as their first direction.
            const Vec3 u = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : glm::normalize(glm::cross(Vec3(0, 1, 0), n));
            // Corners clockwise seen from outside: (b - a) × (c - a) along n in the game's frame.
            const Vec3 v = glm::cross(n, u);
            // Index of this face's first corner: 0, 4, 8 and so on. Corners are not shared between
            // faces, as each needs its own normal and uvs.
            const auto base = static_cast<std::uint32_t>(m.positions.size());
            const Vec2 corners[] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (const Vec2 c : corners) {
                // Half a unit out along the normal, then half a unit each way in the face. For n =
                // +z, u is +x and v is +y, so the first corner is (-0.5, -0.5, 0.5).
                m.positions.push_back(n * 0.5f + u * (0.5f * c.x) + v * (0.5f * c.y));
                m.normals.push_back(n);
                m.uvs.emplace_back(c.x * 0.5f + 0.5f, c.y * 0.5f + 0.5f);
            }
            // Two triangles over the diagonal from the first corner to the third, keeping the same
            // winding. The whole cube has 24 corners and 36 indices.
            m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
        return std::make_shared<const Mesh>(std::move(m));
    }();
    return made;
}

// Returns the material as registered with the engine's assets and not a local one, so boxes can
// keep a pointer to it.
Material& material(Engine& engine, const std::string& name, const std::string& shader, Color color) {
    Material& m = renderAssets(engine).addMaterial(Material(name, shader));
    m.setVector(Shader::propertyToID("_Color"), color);
    return m;
}

// Black, because drawnPixels and several brightness checks count any non-zero colour as something
// drawn.
const Color kClear{0.0f, 0.0f, 0.0f, 1.0f};

/// Draws through a painter of its own, through the new two-step interface, into an image of the
/// window's size with a depth buffer (the window has none: the game's cameras draw into images).
struct ScenePainterTest : DisplayFixture {
    // As a member of the derived fixture it is destroyed before the base class's window.
    ScenePainter painter;
    Camera* camera = nullptr;
    // The names stay 0 until SetUp makes them. GL ignores 0 when deleting, so TearDown can run
    // after a SetUp that stopped early.
    GLuint framebuffer = 0;
    GLuint buffers[2] = {0, 0};  // colour, depth

    void SetUp() override {
        // Must come first: the painter and the gl calls below need the context the window brings,
        // and width() and height() size the buffers.
        open(160, 120);
        window->renderer().setDrawing(false);
        auto made = ScenePainter::create();
        // A fatal failure here leaves SetUp, and googletest then skips the test body, so no test
        // runs with an unusable painter.
        ASSERT_TRUE(made.ok()) << made.error().message;
        painter = std::move(made.value());
        glGenRenderbuffers(2, buffers);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width(), height());
        glBindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width(), height());
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        // Binds the window's framebuffer again, so what runs before render's own bind does not
        // land in the test image.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        SceneObject& cameraObject = engine.createObject("Camera");
        cameraObject.setTag("MainCamera");
        camera = &cameraObject.addComponent<Camera>();
    }

    // The cube has sides of 1, so scale is the box's size: a scale of (40, 1, 40) at y -0.5 makes
    // a floor whose top is at y 0. A null material leaves the renderer's list empty.
    SceneObject& box(const Vec3& position, Material* with, const Vec3& scale = Vec3(1.0f)) {
        SceneObject& o = engine.createObject("Box");
        o.transform().setPosition(position);
        o.transform().setLocalScale(scale);
        auto& r = o.addComponent<MeshRenderer>();
        r.mesh.target = cube();
        if (with != nullptr) r.sharedMaterials.push_back(MaterialRef{with});
        return o;
    }

    // The angles aim the light's forward direction: a pitch of 80 degrees shines almost straight
    // down, leaning toward +z.
    Light& sun(const Vec3& eulerDegrees) {
        SceneObject& o = engine.createObject("Sun");
        o.transform().setEulerAngles(eulerDegrees);
        return o.addComponent<Light>();
    }

    void TearDown() override {
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(2, buffers);
    }

    // Steps the engine the given number of frames and then draws one picture of the final state.
    // More frames let time pass for trails and particles; the frames between are not drawn by this
    // painter.
    std::vector<std::uint8_t> render(int frames = 1) {
        for (int i = 0; i < frames; ++i) frame();
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, width(), height());
        // glClear obeys the depth mask, so if an earlier draw had left it off, the old depth
        // values would stay and hide new surfaces.
        glDepthMask(GL_TRUE);
        glClearColor(kClear.r, kClear.g, kClear.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Once a frame and ahead of draw, which then takes the camera and the image size.
        painter.beginFrame(engine);
        painter.draw(engine, *camera, width(), height());
        // Top row first, as the window's pixels are read.
        const auto row = static_cast<std::size_t>(width()) * 4;
        std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(height())), rgba(bottomUp.size());
        // Bound again before reading, as draw may have bound another framebuffer, for instance for
        // a shadow map.
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width(), height(), GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        for (std::size_t y = 0; y < static_cast<std::size_t>(height()); ++y) {
            // GL returns the bottom row first. At a height of 120, row 0 is copied to row 119,
            // which gives the order that at and pixelOf expect.
            std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(y * row), row,
                        rgba.begin() + static_cast<std::ptrdiff_t>((static_cast<std::size_t>(height()) - 1 - y) * row));
        }
        return rgba;
    }

    /// Where a world point lands, in y-down pixels of the image.
    glm::ivec2 pixelOf(const Vec3& world) const {
        // Assumes a perspective camera with a vertical field of view, so it gives no usable answer
        // while the camera is orthographic.
        const Mat4 projection = glm::perspectiveRH_NO(glm::radians(camera->fieldOfView),
                                                      static_cast<float>(width()) / static_cast<float>(height()),
                                                      camera->nearClipPlane, camera->farClipPlane);
        const Vec4 clip = projection * camera->worldToCameraMatrix() * Vec4(world, 1.0f);
        // The perspective divide. It holds for points ahead of the camera; at its own plane w is
        // 0, and behind it the signs flip.
        const Vec2 ndc = Vec2(clip) / clip.w;
        // Clip coordinates -1 to 1 become pixels, with y turned over: the middle of the view is
        // (80, 60) in a 160 × 120 image, and ndc y 1 is row 0.
        return {static_cast<int>((ndc.x * 0.5f + 0.5f) * static_cast<float>(width())),
                static_cast<int>((0.5f - ndc.y * 0.5f) * static_cast<float>(height()))};
    }
    Vec3 at(const std::vector<std::uint8_t>& rgba, glm::ivec2 p) const {
        // There is no range check, so the pixel must lie inside the image; a point given to
        // pixelOf has to be in view.
        const std::uint8_t* c = &rgba[(static_cast<std::size_t>(p.y) * static_cast<std::size_t>(width()) +
                                       static_cast<std::size_t>(p.x)) * 4];
        return Vec3(c[0], c[1], c[2]) / 255.0f;
    }
    static float brightness(const Vec3& c) { return (c.r + c.g + c.b) / 3.0f; }
    long drawnPixels(const std::vector<std::uint8_t>& rgba) const {
        long count = 0;
        // The three colours are combined with OR, so a pixel counts as soon as one of them differs
        // from the black background. Alpha is left out.
        for (std::size_t i = 0; i < rgba.size(); i += 4) count += (rgba[i] | rgba[i + 1] | rgba[i + 2]) != 0 ? 1 : 0;
        return count;
    }
};

TEST_F(ScenePainterTest, TheSunlitFaceIsBrighterAndAnObjectToTheRightIsDrawnOnTheRight) {
    Material& grey = material(engine, "ScenePainterTest.grey", "Standard", Color(0.8f, 0.8f, 0.8f, 1.0f));
    sun({0.0f, -90.0f, 0.0f});  // shining along -x: the +x faces are lit
    SceneObject& b = box({0.0f, 0.0f, 4.0f}, &grey);
    b.transform().setEulerAngles({0.0f, 45.0f, 0.0f});  // the camera sees its +x face on the right, -z on the left
    const auto rgba = render();
    const Vec3 centre(0.0f, 0.0f, 4.0f);
    // Turned by 45 degrees, the +x face has its centre at about (0.35, 0, -0.35) from the box's,
    // so this offset lands near the middle of it. The opposite x picks the -z face, which is
    // turned away from the light.
    const float lit = brightness(at(rgba, pixelOf(centre + Vec3(0.3f, 0.0f, -0.3f))));
    const float shaded = brightness(at(rgba, pixelOf(centre + Vec3(-0.3f, 0.0f, -0.3f))));
    EXPECT_GT(lit, shaded + 0.25f);
    EXPECT_GT(shaded, 0.0f) << "the ambient light reaches the shaded face";

    b.transform().setPosition({2.0f, 0.0f, 6.0f});
    const auto moved = render();
    long left = 0, right = 0;
    for (int y = 0; y < height(); ++y) {
        for (int x = 0; x < width(); ++x) {
            // The conditional yields one of the two counters itself, so the increment goes to the
            // half this column lies in.
            if (brightness(at(moved, {x, y})) > 0.0f) ++(x < width() / 2 ? left : right);
        }
    }
    EXPECT_GT(right, 0);
    EXPECT_EQ(left, 0);
}

TEST_F(ScenePainterTest, ABoxShadowsTheGroundUnderItOnlyWhileShadowsAreCast) {
    Material& grey = material(engine, "ScenePainterTest.ground", "Standard", Color(0.8f, 0.8f, 0.8f, 1.0f));
    // For each metre the light falls it moves about 0.18 m toward +z. The caster's centre is 3 m
    // up, so the middle of its shadow lies near z 0.53, by the spot sampled below.
    Light& light = sun({80.0f, 0.0f, 0.0f});  // nearly straight down
    box({0.0f, -0.5f, 0.0f}, &grey, {40.0f, 1.0f, 40.0f});
    SceneObject& caster = box({0.0f, 3.0f, 0.0f}, &grey, {2.0f, 1.0f, 2.0f});
    // High and in front, looking down: the line of sight to the shaded spot passes under the
    // caster, so the ground is sampled and not the box.
    camera->transform().setPosition({0.0f, 9.0f, -12.0f});
    camera->transform().lookAt({0.0f, 0.0f, 0.0f});
    const glm::ivec2 under = pixelOf(Vec3(0.0f, 0.0f, 0.5f));  // the sun leans toward +z, and so does the shadow
    // The caster reaches 1 m to each side, so a point 4 m along x is clear of its shadow on the
    // same floor.
    const glm::ivec2 open = pixelOf(Vec3(4.0f, 0.0f, 0.0f));
    // Light and caster each have a switch, and turning either off must remove the shadow.
    const struct {
        const char* name;
        bool lightShadows;
        bool casts;
        bool shadowed;
    } rows[] = {{"cast", true, true, true}, {"light without shadows", false, true, false}, {"caster off", true, false, false}};
    // The map's side by quality: Low's smaller one still shades the spot under the caster.
    const std::pair<RenderQuality, int> qualities[] = {{RenderQuality::Low, 512}, {RenderQuality::Medium, 1024}, {RenderQuality::High, 2048}};
    for (const auto& [quality, mapTexels] : qualities) {
        SCOPED_TRACE(renderQualityName(quality));
        painter.setQuality(renderQualitySettings(quality));
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            light.shadows = row.lightShadows;
            caster.getComponent<MeshRenderer>()->castShadows = row.casts;
            const auto rgba = render();
            // Both spots share material and normal, so the division cancels the common lighting:
            // about 1 means both are lit, and a shadow pulls it down.
            const float ratio = brightness(at(rgba, under)) / brightness(at(rgba, open));
            if (row.shadowed) {
                EXPECT_EQ(painter.shadowMapSize(), mapTexels);
                EXPECT_LT(ratio, 0.6f);
            } else {
                EXPECT_GT(ratio, 0.9f);
            }
        }
    }
}

TEST_F(ScenePainterTest, AtLowTheShadowMapIsDrawnEverySecondFrameAndServesTheFrameBetween) {
    Material& grey = material(engine, "ScenePainterTest.interval", "Standard", Color(0.8f, 0.8f, 0.8f, 1.0f));
    sun({80.0f, 0.0f, 0.0f});
    box({0.0f, -0.5f, 0.0f}, &grey, {40.0f, 1.0f, 40.0f});
    box({0.0f, 3.0f, 0.0f}, &grey, {2.0f, 1.0f, 2.0f});
    camera->transform().setPosition({0.0f, 9.0f, -12.0f});
    camera->transform().lookAt({0.0f, 0.0f, 0.0f});
    const glm::ivec2 under = pixelOf(Vec3(0.0f, 0.0f, 0.5f));
    const glm::ivec2 open = pixelOf(Vec3(4.0f, 0.0f, 0.0f));
    // Only Low has the two-frame rhythm, so the counts below would not hold at another quality.
    painter.setQuality(renderQualitySettings(RenderQuality::Low));
    std::vector<int> drawn;
    for (int i = 0; i < 4; ++i) {
        const auto rgba = render();
        // The count belongs to the render just made: above zero when the map was drawn, 0 when the
        // previous one was used again.
        drawn.push_back(painter.shadowStats().drawCalls);
        // Checked in each of the four frames, so the ones with no shadow draws prove that the kept
        // map still shades the ground.
        EXPECT_LT(brightness(at(rgba, under)) / brightness(at(rgba, open)), 0.6f) << "frame " << i << " is shadowed";
    }
    EXPECT_GT(drawn[0], 0);
    EXPECT_EQ(drawn[1], 0);
    EXPECT_GT(drawn[2], 0);
    EXPECT_EQ(drawn[3], 0);
    // A scene change draws the map again at once: the last scene's would be wrong.
    painter.forgetMeshes();
    render();
    EXPECT_GT(painter.shadowStats().drawCalls, 0);
    // Every frame at the other qualities.
    painter.setQuality(renderQualitySettings(RenderQuality::Medium));
    render();
    render();
    EXPECT_GT(painter.shadowStats().drawCalls, 0);
}

// A scene change deletes the shader variants the last scene drew with; the next frame builds
// what it needs again and draws the same picture.
TEST_F(ScenePainterTest, AfterASceneChangeOnlyTheVariantsInUseAreBuiltAgain) {
    Material& lit = material(engine, "ScenePainterTest.variantLit", "Standard", Color(0.8f, 0.2f, 0.2f, 1.0f));
    Material& unlit = material(engine, "ScenePainterTest.variantUnlit", "Unlit", Color(0.2f, 0.8f, 0.2f, 1.0f));
    sun({50.0f, 0.0f, 0.0f});
    box({-0.8f, 0.0f, 4.0f}, &lit);
    SceneObject& other = box({0.8f, 0.0f, 4.0f}, &unlit);
    EXPECT_EQ(painter.programVariants(), 0) << "none is kept from the painter's start";
    const auto before = render();
    // One for each of the two shaders in use. Rendering a shadow as well does not add to this
    // number.
    EXPECT_EQ(painter.programVariants(), 2);
    painter.forgetMeshes();
    EXPECT_EQ(painter.programVariants(), 0);
    // Compares every byte. Nothing in the scene moves between the two renders, so a rebuilt
    // variant has no excuse for a different pixel.
    EXPECT_EQ(render(), before);
    other.setActive(false);
    // Brings the count back to 0 first, so that what the next render builds is what the remaining
    // box needs.
    painter.forgetMeshes();
    render();
    EXPECT_EQ(painter.programVariants(), 1) << "the unlit box is gone, and its variant with it";
}

TEST_F(ScenePainterTest, OnlyMeshesWhoseWorldBoundsMeetTheViewOrTheSunsBoxAreDrawn) {
    Material& grey = material(engine, "ScenePainterTest.culled", "Standard", Color(0.8f, 0.8f, 0.8f, 1.0f));
    sun({60.0f, 0.0f, 0.0f});
    // The two counts are separate because a box behind the camera may still throw its shadow into
    // view. In the scaled row the centre is at x 40 and the width 81, so it spans -0.5 to 80.5 and
    // crosses the view; a test of the centre alone would drop it.
    const struct {
        const char* name;
        Vec3 position;
        Vec3 scale;
        int drawn;
        int shadowDraws;
    } rows[] = {
        {"ahead", {0.0f, 0.0f, 4.0f}, Vec3(1.0f), 1, 1},
        {"behind", {0.0f, 0.0f, -4.0f}, Vec3(1.0f), 0, 1},
        {"far to the side", {40.0f, 0.0f, 4.0f}, Vec3(1.0f), 0, 0},
        {"centred aside, its scale reaching into view", {40.0f, 0.0f, 4.0f}, {81.0f, 1.0f, 1.0f}, 1, 1},
        {"past the far plane", {0.0f, 0.0f, 2000.0f}, Vec3(1.0f), 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SceneObject& b = box(row.position, &grey, row.scale);
        render();
        // The first count is the camera's own pass, the second the shadow map's.
        EXPECT_EQ(painter.lastStats().drawCalls, row.drawn);
        EXPECT_EQ(painter.shadowStats().drawCalls, row.shadowDraws);
        // Removed before the next row adds its own, as both counts take in the whole scene.
        engine.destroy(b);
        frame();
    }
}

TEST_F(ScenePainterTest, AnOrthographicCameraShowsTheSameSizeFromAnyHeight) {
    Material& white = material(engine, "ScenePainterTest.map", "Unlit", Color(1.0f));
    box({0.0f, 0.0f, 0.0f}, &white, {4.0f, 0.1f, 4.0f});
    camera->orthographic = true;
    camera->orthographicSize = 4.0f;  // 8 m from the image's bottom edge to its top
    // Far enough for the 100 m pass, where the box would otherwise be at risk of lying beyond the
    // far plane.
    camera->farClipPlane = 500.0f;
    camera->transform().setEulerAngles({90.0f, 0.0f, 0.0f});
    for (const float height : {10.0f, 100.0f}) {
        SCOPED_TRACE(height);
        camera->transform().setPosition({0.0f, height, 0.0f});
        const auto rgba = render();
        long rows = 0;
        // Counts the bright pixels down the middle column. The loop variable hides the fixture's
        // height(), hence the this->.
        for (int y = 0; y < this->height(); ++y) rows += brightness(at(rgba, {width() / 2, y})) > 0.5f ? 1 : 0;
        // 120 rows over 8 m are 15 a metre, so the 4 m box takes 60 from either height, give or
        // take 2.
        EXPECT_NEAR(static_cast<double>(rows), this->height() / 2.0, 2.0) << "4 m of the 8 m the image spans";
    }
}

TEST_F(ScenePainterTest, FogTintsFarObjectsTowardTheFogColour) {
    Material& red = material(engine, "ScenePainterTest.red", "Unlit", Color(1.0f, 0.0f, 0.0f, 1.0f));
    box({-0.6f, 0.0f, 4.0f}, &red);
    box({30.0f, 0.0f, 80.0f}, &red, Vec3(12.0f));
    RenderSettings& settings = engine.activeScene().service<RenderSettings>();
    settings.fogColor = Color(0.0f, 0.0f, 1.0f, 1.0f);
    // Density times depth is about 0.1 at the near box and 2.2 at the far one, so fog barely
    // touches the first and swamps the second.
    settings.fogDensity = 0.03f;
    for (const bool fog : {false, true}) {
        SCOPED_TRACE(fog ? "fog" : "clear");
        settings.fog = fog;
        const auto rgba = render();
        // The points are on the front faces: 4 - 0.5 = 3.5 for the small box and 80 - 6 = 74 for
        // the large one.
        const Vec3 nearColor = at(rgba, pixelOf({-0.6f, 0.0f, 3.5f}));
        const Vec3 farColor = at(rgba, pixelOf({30.0f, 0.0f, 74.0f}));
        EXPECT_GT(nearColor.r, 0.8f);
        if (fog) {
            EXPECT_GT(farColor.b, farColor.r);
        } else {
            EXPECT_GT(farColor.r, 0.95f);
            EXPECT_LT(farColor.b, 0.05f);
        }
    }
}

TEST_F(ScenePainterTest, DisabledRenderersInactiveObjectsAndCulledLayersDrawNothing) {
    Material& white = material(engine, "ScenePainterTest.white", "Unlit", Color(1.0f));
    SceneObject& b = box({0.0f, 0.0f, 4.0f}, &white);
    auto& renderer = *b.getComponent<MeshRenderer>();
    b.setLayer(5);
    // Each row after the first changes one switch and sets the others back, so a missing box can
    // be put down to that switch. A mask of -1 has all bits set and shows every layer.
    const struct {
        const char* name;
        bool enabled, active;
        std::int32_t mask;
        bool drawn;
    } rows[] = {{"seen", true, true, -1, true},
                {"renderer disabled", false, true, -1, false},
                {"object inactive", true, false, -1, false},
                {"layer culled", true, true, ~(1 << 5), false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        renderer.setEnabled(row.enabled);
        b.setActive(row.active);
        camera->cullingMask = row.mask;
        EXPECT_EQ(drawnPixels(render()) > 0, row.drawn);
    }
}

TEST_F(ScenePainterTest, TheTextureOffsetMovesThePictureAndNewPixelsShow) {
    // Two texels: red on the left, green on the right, sampled as they are.
    Texture2D& picture = renderAssets(engine).addTexture(
        Texture2D("ScenePainterTest.halves", 2, 1, {255, 0, 0, 255, 0, 255, 0, 255}));
    // Without blending between texels or mip levels each half keeps its pure colour, which the
    // rounded comparisons below depend on.
    picture.filter = TextureFilter::Nearest;
    picture.mipmaps = false;
    Material& textured = material(engine, "ScenePainterTest.textured", "Unlit", Color(1.0f));
    textured.setTexture("_MainTex", &picture);
    SceneObject& b = box({0.0f, 0.0f, 2.0f}, &textured);
    auto& renderer = *b.getComponent<MeshRenderer>();
    // The front face is at z 1.5, and a quarter unit either side of its middle is the centre of
    // one texel.
    const glm::ivec2 left = pixelOf({-0.25f, 0.0f, 1.5f});
    const glm::ivec2 right = pixelOf({0.25f, 0.0f, 1.5f});

    const auto plain = render();
    const Vec3 a = at(plain, left), c = at(plain, right);
    // The two colours are compared with each other, so the swap below needs no assumption about
    // which one shows on the left.
    ASSERT_NE(glm::round(a), glm::round(c)) << "the two halves show";
    // The renderer's own copy moves this object's picture by half its width: the halves swap.
    renderer.material().setTextureOffset("_MainTex", Vec2(0.5f, 0.0f));
    const auto moved = render();
    EXPECT_EQ(glm::round(at(moved, left)), glm::round(c));
    EXPECT_EQ(glm::round(at(moved, right)), glm::round(a));
    EXPECT_FALSE(textured.textureOffset("_MainTex") != Vec2(0.0f)) << "the shared material is untouched";

    // Same size, both texels blue. The texture has been drawn already, so blue can only show if
    // the changed pixels reach the GPU again.
    picture.setPixels({0, 0, 255, 255, 0, 0, 255, 255});
    const auto repainted = render();
    EXPECT_EQ(glm::round(at(repainted, left)), Vec3(0.0f, 0.0f, 1.0f));
}

// A painted picture is painted once and drawn every frame from the GPU's copy; its pixels are
// freed once uploaded and painted anew only if someone asks for them again.
TEST_F(ScenePainterTest, APaintedPictureIsUploadedOnceAndItsPixelsFreed) {
    int paints = 0;
    Texture2D& picture = renderAssets(engine).addTexture(Texture2D("ScenePainterTest.painted", 2, 2, [&paints] {
        ++paints;
        // 2 × 2 texels of four bytes make the 16 values; the counter above records each time the
        // picture is asked to paint itself.
        return std::vector<std::uint8_t>(16, 200);
    }));
    Material& textured = material(engine, "ScenePainterTest.paintedMaterial", "Unlit", Color(1.0f));
    textured.setTexture("_MainTex", &picture);
    box({0.0f, 0.0f, 2.0f}, &textured);
    const auto first = render();
    render();
    EXPECT_EQ(paints, 1);
    // The third render must match the first without another paint, so it is drawn from the copy on
    // the GPU.
    EXPECT_EQ(render(), first);
    // This call itself triggers the second paint, so it has to come before the count of 2 is
    // checked.
    EXPECT_EQ(picture.pixels().size(), 16u) << "asked again, it is painted again";
    EXPECT_EQ(paints, 2);
}

TEST_F(ScenePainterTest, ATrailFadesAwayAndParticlesFinishAfterTheyStop) {
    SceneObject& trailObject = engine.createObject("Trail");
    auto& trail = trailObject.addComponent<TrailRenderer>();
    trail.time = 0.5f;
    trail.startWidth = trail.endWidth = 0.4f;
    trail.color = Color(1.0f, 0.2f, 0.2f, 1.0f);
    // Ten steps of 0.2 from x -1.0 to 0.8, with a frame after each so the trail can take up the
    // new position.
    for (int i = 0; i < 10; ++i) {
        trailObject.transform().setPosition({-1.0f + 0.2f * static_cast<float>(i), 0.0f, 5.0f});
        frame();
    }
    const long fresh = drawnPixels(render());
    EXPECT_GT(fresh, 20);
    trail.emitting = false;
    // Ten frames must be shorter than the trail's 0.5 s and the further thirty enough to pass it;
    // a change to trail.time needs new frame counts.
    const long fading = drawnPixels(render(10));
    EXPECT_GT(fading, 0);
    EXPECT_EQ(drawnPixels(render(30)), 0) << "half a second after the last point nothing is left";

    SceneObject& smokeObject = engine.createObject("Smoke");
    smokeObject.transform().setPosition({0.0f, -0.5f, 5.0f});
    auto& smoke = smokeObject.addComponent<ParticleSystem>();
    smoke.startLifetime = 0.5f;
    smoke.emissionRate = 40.0f;
    smoke.startColor = smoke.endColor = Color(1.0f, 1.0f, 1.0f, 0.8f);
    // The trail was shown to be gone just above, so the pixels counted from here on come from the
    // smoke alone.
    EXPECT_GT(drawnPixels(render(15)), 20);
    // Ends emission but leaves the puffs already out to live their 0.5 s, so the picture empties
    // some frames later and isAlive turns false only then.
    smoke.Stop();
    EXPECT_GT(drawnPixels(render(5)), 0) << "the puffs out already live on";
    EXPECT_EQ(drawnPixels(render(30)), 0);
    EXPECT_FALSE(smoke.isAlive());
}

}  // namespace
}  // namespace ds::test
