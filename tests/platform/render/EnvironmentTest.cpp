/*
 * Checks the named render assets, the components that data files configure, and the settings that
 * belong to a scene. Profiles, materials, textures, meshes and images are registered by name in
 * one engine, and applySettings turns a name in JSON into a pointer through the engine given in
 * its context. Many checks therefore compare addresses: equal contents would not show which table
 * an entry came from. Refused settings are checked by their message as well as by their failure.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/render/Light.h"
#include "platform/render/PostProcessProfile.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/RenderImage.h"
#include "platform/render/RenderSettings.h"

namespace ds {
namespace {

using ::testing::HasSubstr;

TEST(PostProcessProfileTest, ReRegisteringANameKeepsReferencesAndTakesTheNewValues) {
    Engine engine;
    PostProcessProfile first("EnvTest.Blur");
    first.motionBlurSampleCount = 4;
    PostProcessProfile& registered = PostProcessProfile::add(engine, std::move(first));
    const PostProcessProfileRef held{&registered};

    PostProcessProfile second("EnvTest.Blur");
    second.motionBlur = true;
    second.motionBlurSampleCount = 16;
    // Adding under a name already taken must overwrite the existing profile in place. A new object
    // would leave `held`, and every other reference to the old one, pointing at stale values.
    EXPECT_EQ(&PostProcessProfile::add(engine, std::move(second)), held.target);
    EXPECT_TRUE(held->motionBlur);
    EXPECT_EQ(held->motionBlurSampleCount, 16);
    EXPECT_EQ(PostProcessProfile::find(engine, "EnvTest.Blur"), held.target);
    EXPECT_EQ(PostProcessProfile::find(engine, "EnvTest.Missing"), nullptr);
}

// Two engines in one process (tests, a restarted game) share no named asset: what one adds under a
// name the other neither sees nor replaces, and a data file resolves names in its own engine.
TEST(NamedAssetsTest, EachEngineHasItsOwnTables) {
    // Both engines live through the whole test, so a table shared across the process would show up
    // in the lookups below.
    Engine first, second;
    Material& material = renderAssets(first).addMaterial(Material("EnvTest.Own", "Standard"));
    const Texture2D& texture = renderAssets(first).addTexture(Texture2D("EnvTest.Own", 1, 1, {1, 2, 3, 4}));
    Mesh mesh;
    mesh.name = "EnvTest.Own";
    renderAssets(first).addMesh(std::move(mesh));
    PostProcessProfile& profile = PostProcessProfile::add(first, PostProcessProfile("EnvTest.Own"));
    RenderImage& image = RenderImage::add(first, "EnvTest.Own", 8, 8);

    EXPECT_EQ(renderAssets(second).findMaterial("EnvTest.Own"), nullptr);
    EXPECT_EQ(renderAssets(second).findTexture("EnvTest.Own"), nullptr);
    EXPECT_EQ(renderAssets(second).findMesh("EnvTest.Own"), nullptr);
    EXPECT_EQ(PostProcessProfile::find(second, "EnvTest.Own"), nullptr);
    EXPECT_EQ(RenderImage::find(second, "EnvTest.Own"), nullptr);

    // The same names in the second engine are entries of its own; the first keeps its values.
    renderAssets(second).addMaterial(Material("EnvTest.Own", "Unlit"));
    PostProcessProfile blurred("EnvTest.Own");
    blurred.motionBlur = true;
    PostProcessProfile& theirs = PostProcessProfile::add(second, std::move(blurred));
    RenderImage::add(second, "EnvTest.Own", 16, 16);
    // The address shows that the entry was not replaced, and the shader name that it was not
    // overwritten by the "Unlit" material of the second engine.
    EXPECT_EQ(renderAssets(first).findMaterial("EnvTest.Own"), &material);
    EXPECT_EQ(material.shaderName(), "Standard");
    EXPECT_FALSE(profile.motionBlur);
    EXPECT_EQ(image.width(), 8);
    EXPECT_EQ(renderAssets(first).findTexture("EnvTest.Own"), &texture);

    PostProcessVolume& volume = second.createObject("Camera").addComponent<PostProcessVolume>();
    // The engine in the context is the one whose tables resolve the names in the data.
    const SettingsContext context{{}, nullptr, &second};
    ASSERT_TRUE(applySettings(volume, nlohmann::json::parse(R"({"profile": "EnvTest.Own"})"), context, "race.json").ok());
    // Both engines now have a profile of this name, so only the address tells that the lookup used
    // the second one.
    EXPECT_EQ(volume.profile.target, &theirs);
}

// Scene data names profiles and lights' kinds by name; a wrong name must be refused, not ignored.
TEST(PostProcessVolumeTest, SettingsNameAProfileOrAreRefusedWithTheReason) {
    Engine engine;
    PostProcessProfile& known = PostProcessProfile::add(engine, PostProcessProfile("EnvTest.Known"));
    PostProcessVolume& volume = engine.createObject("Camera").addComponent<PostProcessVolume>();
    const SettingsContext context{{}, nullptr, &engine};

    ASSERT_TRUE(applySettings(volume, nlohmann::json::parse(R"({"profile": "EnvTest.Known"})"), context, "race.json").ok());
    EXPECT_EQ(volume.profile.target, &known);
    // Reading the field through its type description gives the name back, not the pointer, so what
    // is read can be written to data again.
    EXPECT_EQ(volume.type().findField("profile")->read(volume).text, "EnvTest.Known");

    // Two different mistakes, each with its own message: a name that is not registered, and a
    // value that is not a name at all.
    const struct {
        const char* json;
        const char* expected;
    } refused[] = {
        {R"({"profile": "EnvTest.Nope"})", "no post-processing profile named 'EnvTest.Nope'"},
        {R"({"profile": 3})", "expected a post-processing profile name or null"},
    };
    for (const auto& row : refused) {
        SCOPED_TRACE(row.json);
        const Status status = applySettings(volume, nlohmann::json::parse(row.json), context, "race.json");
        ASSERT_FALSE(status.ok());
        EXPECT_THAT(status.error().message, HasSubstr(row.expected));
        // The message also names the source passed to applySettings, so that whoever edits the
        // data can find the file.
        EXPECT_THAT(status.error().message, HasSubstr("race.json"));
    }
    EXPECT_EQ(volume.profile.target, &known);  // a refused value leaves the field as it was

    // Null is a valid value and clears the reference, unlike the unknown name above, which leaves
    // it untouched.
    ASSERT_TRUE(applySettings(volume, nlohmann::json::parse(R"({"profile": null})"), context, "race.json").ok());
    EXPECT_FALSE(volume.profile);
}

TEST(PostProcessVolumeTest, MotionBlurIsActiveOnlyWithAnEnabledWeightedBlurProfile) {
    Engine engine;
    PostProcessProfile blurProfile("EnvTest.On");
    blurProfile.motionBlur = true;
    const PostProcessProfileRef on{&PostProcessProfile::add(engine, std::move(blurProfile))};
    const PostProcessProfileRef off{&PostProcessProfile::add(engine, PostProcessProfile("EnvTest.Off"))};
    // The first row has everything that is needed, and each later row takes away one thing: the
    // blur in the profile, the profile, the weight or the enabled flag. A row that fails thus
    // points at the condition that was not honoured.
    const struct {
        const char* name;
        PostProcessProfileRef profile;
        float weight;
        bool enabled;
        bool active;
    } rows[] = {
        {"blur profile", on, 1.0f, true, true},
        {"plain profile", off, 1.0f, true, false},
        {"no profile", {}, 1.0f, true, false},
        {"weight 0", on, 0.0f, true, false},
        {"disabled volume", on, 1.0f, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new volume for each row, so no setting carries over from the row before.
        PostProcessVolume& volume = engine.createObject(row.name).addComponent<PostProcessVolume>();
        volume.profile = row.profile;
        volume.weight = row.weight;
        volume.setEnabled(row.enabled);
        EXPECT_EQ(volume.motionBlurActive(), row.active);
    }
}

TEST(LightTest, DataSetsTheKindByNameAndRefusesAnUnknownOne) {
    Engine engine;
    Light& light = engine.createObject("Lamp").addComponent<Light>();
    // The default has to differ from the "Point" set below, or the test could not tell that the
    // data was applied.
    EXPECT_EQ(light.lightType, LightType::Directional);
    const SettingsContext context{{}, nullptr, &engine};
    ASSERT_TRUE(applySettings(light,
                              nlohmann::json::parse(R"({"lightType": "Point", "intensity": 0.5, "shadows": false,
                                                        "color": [1, 0.5, 0.25, 1], "range": 30})"),
                              context, "lamp.json")
                    .ok());
    EXPECT_EQ(light.lightType, LightType::Point);
    EXPECT_FLOAT_EQ(light.intensity, 0.5f);
    EXPECT_FALSE(light.shadows);
    // The second number of the colour array; the four differ enough to reveal swapped channels.
    EXPECT_FLOAT_EQ(light.color.g, 0.5f);
    EXPECT_FLOAT_EQ(light.range, 30.0f);

    const Status status = applySettings(light, nlohmann::json::parse(R"({"lightType": "Spot"})"), context, "lamp.json");
    ASSERT_FALSE(status.ok());
    EXPECT_THAT(status.error().message, HasSubstr("lightType"));
    // The refusal lists the accepted names, so the message itself tells how to correct the data.
    EXPECT_THAT(status.error().message, HasSubstr("\"Directional\" \"Point\""));
}

// The environment belongs to its scene: the next scene starts from the defaults, not from what
// the last one left.
TEST(RenderSettingsTest, ANewSceneStartsFromTheDefaults) {
    Engine engine;
    engine.registerScene(0, "Night", [](Scene&) {});
    engine.registerScene(1, "Next", [](Scene&) {});
    engine.loadScene(0);
    engine.runFrame(1.0f / 60.0f);
    // Materials are registered with the engine, not with the scene, so this one still exists after
    // the next load. The empty skybox found then comes from new settings, not from a lost
    // material.
    Material& nightSky = renderAssets(engine).addMaterial(Material("EnvTest.NightSky", "Skybox"));
    // This reference belongs to the scene that is active now and must not be used once the next
    // one is loaded.
    RenderSettings& night = engine.activeScene().service<RenderSettings>();
    night.skybox = MaterialRef{&nightSky};
    night.fog = true;
    night.ambientIntensity = 0.2f;
    night.reflectionIntensity = 0.1f;

    engine.loadScene(1);
    engine.runFrame(1.0f / 60.0f);
    const RenderSettings& next = engine.activeScene().service<RenderSettings>();
    // Compared with a default-built object rather than with literal numbers, so the test stays
    // right when a default is changed.
    const RenderSettings defaults;
    EXPECT_FALSE(next.skybox);
    EXPECT_EQ(next.fog, defaults.fog);
    EXPECT_FLOAT_EQ(next.ambientIntensity, defaults.ambientIntensity);
    EXPECT_FLOAT_EQ(next.reflectionIntensity, defaults.reflectionIntensity);
}

}  // namespace
}  // namespace ds
