#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/window/ScreenshotCommand.h"
#include "garage/Rings_Holder.h"
#include "platform/core/Engine.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Mesh.h"
#include "platform/render/gl/GameWindow.h"
#include "platform/render/gl/GlRenderer.h"

namespace app {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

/// A pixel rectangle, top row first: [x0, x1) × [y0, y1).
struct PixelBox {
    int x0 = kWidth, y0 = kHeight, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    int area() const { return empty() ? 0 : (x1 - x0) * (y1 - y0); }
};

struct Shot {
    std::vector<std::uint8_t> rgba;
    PixelBox part;  ///< where the changed part is drawn
};

/// Grows `box` by the screen box of every mesh under `object` (shown or not: the variants of a part
/// share its place), as the camera projects them.
void addProjectedBounds(const ds::SceneObject& object, const ds::Camera& camera, PixelBox& box) {
    if (const auto* renderer = object.getComponent<ds::MeshRenderer>(); renderer != nullptr && renderer->mesh) {
        const ds::Mesh& mesh = *renderer->mesh.target;
        const ds::Vec3 lo = mesh.boundsMin();
        const ds::Vec3 hi = mesh.boundsMax();
        const ds::Mat4 toClip = camera.projectionMatrix() * camera.worldToCameraMatrix();
        for (int corner = 0; corner < 8; ++corner) {
            const ds::Vec3 local{corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z};
            const ds::Vec4 clip = toClip * ds::Vec4(object.transform().transformPoint(local), 1.0f);
            if (clip.w <= 0.0f) continue;
            const float x = (clip.x / clip.w + 1.0f) * 0.5f * kWidth;
            const float y = (1.0f - clip.y / clip.w) * 0.5f * kHeight;
            box.x0 = std::min(box.x0, std::max(0, static_cast<int>(std::floor(x))));
            box.y0 = std::min(box.y0, std::max(0, static_cast<int>(std::floor(y))));
            box.x1 = std::max(box.x1, std::min(kWidth, static_cast<int>(std::ceil(x))));
            box.y1 = std::max(box.y1, std::min(kHeight, static_cast<int>(std::ceil(y))));
        }
    }
    for (std::size_t i = 0; i < object.childCount(); ++i) addProjectedBounds(object.child(i), camera, box);
}

struct GarageCameraShotTest : testing::Test {
    GarageCameraShotTest() {
        dir = std::filesystem::temp_directory_path() / ("dunestrike-garage-shot-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        // A returning player: the title leads straight to the garage.
        auto store = ds::PrefStore::open(dir / "player.sqlite");
        store->setInt("Create_Name", 1);
        store->flush();
    }
    ~GarageCameraShotTest() override { std::filesystem::remove_all(dir); }

    /// The garage after the presses and the camera's glide, and where `parts` (paths under the car
    /// shown; for the wheels, the one nearest the camera) are drawn.
    Shot take(std::vector<std::string> press, const std::vector<std::string>& parts) {
        RuntimeOptions runtime;
        runtime.dataDir = DUNESTRIKE_DATA_DIR;
        runtime.storePath = dir / "player.sqlite";
        ScreenshotOptions options;
        options.scene = "1";
        options.seconds = 3.0;
        options.size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
        options.press = {"TapToStart"};
        options.press.insert(options.press.end(), press.begin(), press.end());
        auto prepared = prepareScreenshot(runtime, options);
        EXPECT_TRUE(prepared.ok()) << (prepared.ok() ? "" : prepared.error().message);
        if (!prepared.ok()) return {};
        ScreenshotSession& session = prepared.value();
        session.window->renderer().setDrawing(true);
        session.runtime->runFrame();
        Shot shot;
        shot.rgba = session.window->renderer().readPixels();

        ds::Engine& engine = session.runtime->engine();
        const ds::Camera* camera = ds::Camera::main(engine);
        const auto* car = engine.findObjectOfType<game::Rings_Holder>();
        EXPECT_NE(camera, nullptr);
        EXPECT_NE(car, nullptr);
        if (camera == nullptr || car == nullptr) return shot;
        for (const std::string& path : parts) {
            const ds::SceneObject* part = car->object().find(path);
            if (path == "Wheels") {
                // The wheel nearest the camera: the one the rims are framed by.
                const ds::Vec3 eye = camera->transform().position();
                const ds::SceneObject* nearest = nullptr;
                for (std::size_t i = 0; part != nullptr && i < part->childCount(); ++i) {
                    const ds::SceneObject& wheel = part->child(i);
                    if (nearest == nullptr || glm::distance(wheel.transform().position(), eye) <
                                                  glm::distance(nearest->transform().position(), eye)) {
                        nearest = &wheel;
                    }
                }
                // Its rims, every style: they share the wheel's hub.
                EXPECT_NE(nearest, nullptr);
                for (std::size_t i = 0; nearest != nullptr && i < nearest->childCount(); ++i) {
                    if (nearest->child(i).name().starts_with("Rim")) addProjectedBounds(nearest->child(i), *camera, shot.part);
                }
                continue;
            }
            EXPECT_NE(part, nullptr) << path;
            if (part != nullptr) addProjectedBounds(*part, *camera, shot.part);
        }
        return shot;
    }

    std::filesystem::path dir;
};

/// The share of the pixels in `box` that differ between the two pictures.
double changedShare(const Shot& a, const Shot& b, const PixelBox& box) {
    if (box.empty() || a.rgba.size() != b.rgba.size() || a.rgba.size() != std::size_t{kWidth * kHeight * 4}) return 0.0;
    int changed = 0;
    for (int y = box.y0; y < box.y1; ++y) {
        for (int x = box.x0; x < box.x1; ++x) {
            const std::size_t i = static_cast<std::size_t>((y * kWidth + x) * 4);
            for (std::size_t c = 0; c < 3; ++c) {
                if (std::abs(a.rgba[i + c] - b.rgba[i + c]) > 16) {
                    ++changed;
                    break;
                }
            }
        }
    }
    return static_cast<double>(changed) / static_cast<double>(box.area());
}

TEST_F(GarageCameraShotTest, EachPreviewVisiblyChangesThePartItsPanelFrames) {
    const struct {
        const char* name;
        std::vector<std::string> tab;  ///< presses that open the panel
        const char* first;             ///< the item shown before
        const char* other;             ///< the item previewed
        std::vector<std::string> parts;
    } rows[] = {
        {"rims", {"Customize", "rimsButton"}, "RimButton0", "RimButton3", {"Wheels"}},
        {"lights", {"Customize", "lightsButton"}, "LightButton0", "LightButton3", {"Lights"}},
        {"spoilers", {"Customize", "spoilersButton"}, "SpoilerButton0", "SpoilerButton3", {"Spoilers"}},
        {"paint", {"Customize"}, "ColorButton0", "ColorButton3", {"Body"}},
        // Paint chosen on its own panel, then a body texture previewed on the next: the same framing.
        {"body textures", {"Customize", "textureButton"}, "ColorButton0", "TextureButton2", {"Body"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> before = row.tab;
        std::vector<std::string> after = row.tab;
        if (std::string(row.first).starts_with("Color") && before.back() != "Customize") before.back() = "paintButton";
        before.emplace_back(row.first);
        after.emplace_back(row.other);
        const Shot a = take(before, row.parts);
        const Shot b = take(after, row.parts);
        ASSERT_FALSE(b.part.empty()) << "the part is not in view";
        // The part is framed large enough to judge, and the preview repaints a fair share of it.
        EXPECT_GE(b.part.area(), kWidth * kHeight / 100);
        EXPECT_GE(changedShare(a, b, b.part), 0.2);
    }
}

}  // namespace
}  // namespace app
