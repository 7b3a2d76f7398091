#include <gtest/gtest.h>

#include "platform/render/Light.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/RenderSettings.h"
#include "tests/race/RaceFixture.h"

namespace game::testing {
namespace {

/// A race world with map 0's two skies and a sun, and a scene environment preset to values no
/// row of the table uses, so "unchanged" is visible.
struct SkyFixture : RaceFixture {
    SkyFixture() {
        configure = [this](GameManager& m) {
            m.dayLightskyBox = ds::MaterialRef{&day};
            m.nightSkyBox = ds::MaterialRef{&night};
            m.directionLight = engine.createObject("Sun").addComponent<ds::Light>();
            // The map's day light, as the scene gives it from the map file.
            m.dayAmbientIntensity = 1.3f;
            m.dayLightIntensity = 1.15f;
        };
    }
    ds::RenderSettings& sky() { return engine.activeScene().service<ds::RenderSettings>(); }
    void presetScene() {
        ds::RenderSettings& s = sky();
        s.skybox = ds::MaterialRef{&own};
        s.fog = true;
        s.ambientIntensity = 0.7f;
        s.reflectionIntensity = 0.6f;
        manager->directionLight->intensity = 0.9f;
    }

    ds::Material& day = ds::renderAssets(engine).addMaterial(ds::Material("SkyTest.Day", "Skybox"));
    ds::Material& night = ds::renderAssets(engine).addMaterial(ds::Material("SkyTest.Night", "Skybox"));
    ds::Material& own = ds::renderAssets(engine).addMaterial(ds::Material("SkyTest.Own", "Skybox"));
};

TEST_F(SkyFixture, EachMapAndTrackGetsItsSkyFogAmbientReflectionAndSun) {
    enum Sky { Day, Night, Own };
    const struct {
        int map;
        int track;
        Sky sky;
        bool fog;
        float ambient;
        float reflection;
        float light;
    } rows[] = {
        {0, 0, Day, true, 1.3f, 1.0f, 1.15f},   {0, 1, Day, true, 1.3f, 1.0f, 1.15f},
        {0, 2, Night, false, 0.2f, 0.1f, 0.41f}, {0, 3, Day, true, 1.3f, 1.0f, 1.15f},
        {0, 4, Night, false, 0.2f, 0.1f, 0.41f}, {0, 5, Day, true, 1.3f, 1.0f, 1.15f},
        // The desert and the snow keep whatever their scene set.
        {1, 2, Own, true, 0.7f, 0.6f, 0.9f},     {1, 0, Own, true, 0.7f, 0.6f, 0.9f},
        {2, 4, Own, true, 0.7f, 0.6f, 0.9f},
    };
    GameManager& m = build(0, 0);
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "map " << row.map << " track " << row.track);
        store->setInt("SELECTED_MAP", row.map);
        store->setInt("SELECTED_TRACK", row.track);
        presetScene();
        m.ChnageSkyBox();
        const ds::Material* expected = row.sky == Day ? &day : row.sky == Night ? &night : &own;
        EXPECT_EQ(sky().skybox.target, expected);
        EXPECT_EQ(sky().fog, row.fog);
        EXPECT_FLOAT_EQ(sky().ambientIntensity, row.ambient);
        EXPECT_FLOAT_EQ(sky().reflectionIntensity, row.reflection);
        EXPECT_FLOAT_EQ(m.directionLight->intensity, row.light);
    }
}

// The keys are read on every call: a night after a day turns the fog off, and back on again.
TEST_F(SkyFixture, ReadsTheSelectionAtEachCallAndSwitchesBothWays) {
    GameManager& m = build(0, 2);
    m.ChnageSkyBox();
    EXPECT_EQ(sky().skybox.target, &night);
    EXPECT_FALSE(sky().fog);
    store->setInt("SELECTED_TRACK", 3);
    m.ChnageSkyBox();
    EXPECT_EQ(sky().skybox.target, &day);
    EXPECT_TRUE(sky().fog);
    EXPECT_FLOAT_EQ(m.directionLight->intensity, 1.15f);
    EXPECT_FLOAT_EQ(sky().ambientIntensity, 1.3f);
}

}  // namespace
}  // namespace game::testing
