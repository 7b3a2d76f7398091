/*
 * Tests that car, rival and scene settings data load from the shipped files and that spoilt data
 * is refused with a message naming the file and the field. The roster tests load the shipped data,
 * build one car from altered numbers and drive the garage cars in a real physics engine. The
 * refusal test damages a fresh copy of a shipped file in memory and hands it straight to the
 * parser. The settings tests go through the disk instead, writing a shared.json into a temporary
 * folder that lasts for one test.
 */
#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/TriangleMesh.h"
#include "platform/vehicle/CarController.h"
#include "scenes/CarData.h"
#include "scenes/GameScenes.h"
#include "scenes/JsonFields.h"
#include "scenes/PlayerCarTemplate.h"
#include "scenes/SceneSettings.h"

#ifndef DUNESTRIKE_DATA_DIR
// Used when the build defines no folder; being relative, it resolves against the working directory
// of the test run.
#define DUNESTRIKE_DATA_DIR "data"
#endif

namespace scenes {
namespace {

using ::testing::HasSubstr;

// A failed read marks the test as failed but does not stop it: the caller then gets a null JSON
// value.
nlohmann::json shipped(const std::string& name) {
    auto json = JsonFields::readFile(std::filesystem::path(DUNESTRIKE_DATA_DIR) / "cars" / name);
    EXPECT_TRUE(json.ok());
    return json.ok() ? json.value() : nlohmann::json();
}

// The first car must be free and each later one strictly dearer than the one before, so two equal
// prices fail as well.
TEST(CarRosterTest, ShippedCarsLoadWithRisingPricesAndTheBuildTheyDescribe) {
    auto roster = CarRoster::load(DUNESTRIKE_DATA_DIR);
    ASSERT_TRUE(roster.ok()) << roster.error().message;
    EXPECT_EQ(roster.value().garage[0].price, 0);
    for (std::size_t i = 1; i < CarRoster::kGarageCarCount; ++i) {
        EXPECT_GT(roster.value().garage[i].price, roster.value().garage[i - 1].price) << "car " << i;
    }
    for (const RivalTeam& team : roster.value().rivals) {
        for (const RivalTeam::Rival& rival : team.rivals) EXPECT_FALSE(rival.name.empty());
    }

    // The race car is built from the file's numbers, not from a copy in code.
    ds::Engine engine;
    // This is a copy, so the changes below leave the loaded roster as it was.
    GarageCar car = roster.value().garage[3];
    car.massKg = 1111.0f;
    car.topSpeedKmh = 123.0f;
    car.wheelbase = 3.0f;
    // Declared outside the block so that the car can still be inspected once the batch has ended.
    ds::SceneObject* built = nullptr;
    {
        ds::Engine::ConstructionBatch batch(engine);
        built = &PlayerCarTemplate::build(engine.activeScene(), car);
    }
    EXPECT_FLOAT_EQ(built->getComponent<ds::RigidBody>()->mass, 1111.0f);
    const auto* controller = built->getComponent<ds::CarController>();
    EXPECT_FLOAT_EQ(controller->maxForwardSpeedKmh, 123.0f);
    // The sign counts too: anchor 0 must lie ahead of anchor 2 along z, and swapped axles would
    // give -3.
    EXPECT_FLOAT_EQ(controller->wheelAnchors[0].z - controller->wheelAnchors[2].z, 3.0f);
    // Evaluated exactly at one of its own points, the curve must return that point's torque, with
    // no interpolation involved.
    EXPECT_FLOAT_EQ(controller->engineTorqueCurve.evaluate(car.torqueCurve[1].rpm), car.torqueCurve[1].torqueNm);
}

// Flung into a full-lock turn at speed, every car of the garage slides on its tyres and stays on
// its wheels. A car that rolls first has a bend speed set by its centre of mass, not its grip:
// the better tyres of a dearer car would buy nothing.
TEST(CarRosterTest, EveryGarageCarSlidesBeforeItRolls) {
    auto roster = CarRoster::load(DUNESTRIKE_DATA_DIR);
    ASSERT_TRUE(roster.ok()) << roster.error().message;
    for (std::size_t i = 0; i < CarRoster::kGarageCarCount; ++i) {
        // That is 54, 90 and 126 km/h.
        for (const float speed : {15.0f, 25.0f, 35.0f}) {  // m/s
            SCOPED_TRACE("car " + std::to_string(i) + " at " + std::to_string(static_cast<int>(speed)) + " m/s");
            // A new engine for each car and speed, so that no run inherits motion or objects from
            // the one before.
            ds::Engine engine;
            auto floor = std::make_shared<ds::TriangleMesh>();
            // A flat square 1000 m on a side at height 0, far larger than the car can cross in the
            // test. Both triangles are wound so that their right-hand normals point up.
            floor->positions = {{-500, 0, -500}, {-500, 0, 500}, {500, 0, 500}, {500, 0, -500}};
            floor->indices = {0, 1, 2, 0, 2, 3};
            engine.createObject("Floor").addComponent<ds::MeshCollider>().sharedMesh = floor;
            ds::SceneObject& car = engine.createObject("Car");
            car.transform().setPosition({0.0f, 0.8f, 0.0f});
            car.addComponent<ds::RigidBody>();
            car.addComponent<ds::BoxCollider>();
            auto& controller = car.addComponent<ds::CarController>();
            roster.value().garage[i].applyTo(car);
            // Steps the engine by whole fixed steps, dropping any fraction. A call with exactly
            // one fixed step divides to 1 and so runs a single frame, which the sampling loop
            // below relies on.
            const auto run = [&engine](float seconds) {
                for (int n = 0; n < static_cast<int>(seconds / ds::Time::kFixedDeltaTime); ++n) {
                    engine.runFrame(ds::Time::kFixedDeltaTime);
                }
            };
            run(1.0f);  // settled on its springs
            // The speed is set directly instead of being reached on the throttle, so a weak engine
            // enters the turn as fast as a strong one.
            car.getComponent<ds::RigidBody>()->setVelocity(car.transform().forward() * speed);
            controller.setInput(ds::CarInput{.steer = 1.0f});
            // An upright car has an up.y of 1, so the minimum can only fall from here.
            float lowestUp = 1.0f;
            for (int n = 0; n < 150; ++n) {
                run(ds::Time::kFixedDeltaTime);
                // The y of the up vector is the cosine of the tilt: 1 upright, 0 on its side, -1
                // on its roof. Keeping the lowest value of all steps catches a car that rolls
                // right over and ends on its wheels again.
                lowestUp = std::min(lowestUp, car.transform().up().y);
            }
            // The cosine of 45 degrees is about 0.707, so the limit of 0.7 lies just beyond that
            // angle.
            EXPECT_GT(lowestUp, 0.7f) << "it rolled past 45 degrees";
        }
    }
}

// Covers unknown keys, missing fields, wrong types and values out of range, for both kinds of
// file.
TEST(CarRosterTest, RefusesABadCarOrRivalFileNamingTheFileAndTheField) {
    struct Case {
        const char* what;
        // Chooses both the shipped file to start from and the parser that reads it.
        bool rival;
        // Damages the parsed JSON in place; it must do enough for the parser to refuse the file,
        // because the error is read without a check first.
        std::function<void(nlohmann::json&)> spoil;
        const char* message;
    };
    // An unknown key is reported after the object that holds it, with (top) for the root, while a
    // missing or wrong field is given by its full dotted path. List positions count from 0, so
    // rivals[1] is the second rival.
    const std::vector<Case> cases = {
        {"unknown key", false, [](nlohmann::json& j) { j["topSpeedKmhh"] = 200; }, "car2.json: (top): unknown key 'topSpeedKmhh'"},
        {"unknown nested key", false, [](nlohmann::json& j) { j["brakes"]["abs"] = true; },
         "car2.json: brakes: unknown key 'abs'"},
        {"missing field", false, [](nlohmann::json& j) { j.erase("price"); }, "car2.json: price: missing"},
        {"missing nested field", false, [](nlohmann::json& j) { j["grip"].erase("tyreFriction"); },
         "car2.json: grip.tyreFriction: missing"},
        {"wrong type", false, [](nlohmann::json& j) { j["massKg"] = "heavy"; }, "car2.json: massKg: expected a number"},
        {"wrong nested type", false, [](nlohmann::json& j) { j["engine"]["gearRatios"] = 3; },
         "car2.json: engine.gearRatios: expected a list of numbers"},
        {"out of range", false, [](nlohmann::json& j) { j["price"] = -1; }, "car2.json: price: must be >= 0 coins"},
        {"rival unknown key", true, [](nlohmann::json& j) { j["rivals"][1]["nickname"] = "x"; },
         "rivals_desert.json: rivals[1]: unknown key 'nickname'"},
        {"rival missing name", true, [](nlohmann::json& j) { j["rivals"][0].erase("name"); },
         "rivals_desert.json: rivals[0].name: missing"},
        {"rival wrong type", true, [](nlohmann::json& j) { j["build"]["turnTorque"] = nullptr; },
         "rivals_desert.json: build.turnTorque: expected a number"},
        {"seed spread beyond 3 %", true, [](nlohmann::json& j) { j["seedSpread"]["topSpeed"] = 0.05; },
         "rivals_desert.json: seedSpread.topSpeed: must be within 0..0.03"},
        {"ground ray reaching far under the car", true, [](nlohmann::json& j) { j["build"]["groundRayReachM"] = 2.0; },
         "rivals_desert.json: build.groundRayReachM: must be within 0..0.5 m"},
        // The wheel joints would hold these to 48,780 N/m and 975 N·s/m: the file would not say
        // what drives. Heavier wheels carry more.
        {"spring stiffer than the wheel joints carry", true,
         [](nlohmann::json& j) { j["build"]["suspensionForce"] = 60000; },
         "rivals_desert.json: build.suspensionForce: must be at most 48780 N/m"},
        {"damper stronger than the wheel joints carry", true,
         [](nlohmann::json& j) { j["build"]["suspensionDamper"] = 4000; },
         "rivals_desert.json: build.suspensionDamper: must be at most 976 N·s/m"},
    };
    for (const Case& c : cases) {
        // Read again for each case, so the damage of one case cannot reach the next.
        nlohmann::json json = shipped(c.rival ? "rivals_desert.json" : "car2.json");
        c.spoil(json);
        const std::string message = c.rival ? parseRivalTeam(json, "rivals_desert.json").error().message
                                            : parseGarageCar(json, "car2.json").error().message;
        EXPECT_THAT(message, HasSubstr(c.message)) << c.what;
    }
}

// Gives each test its own empty settings folder and removes it afterwards.
class SceneSettingsLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Component types register as their code is linked in: the game's scenes bring them all.
        volatile auto linkScenes = &registerGameScenes;
        (void)linkScenes;
        // The test's name is part of the folder's name, so two tests of this fixture running side
        // by side do not write over each other's shared.json.
        m_folder = std::filesystem::temp_directory_path() /
                   ("ds_settings_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }
    // The stream is a temporary that closes at the end of the statement, so the text is on file
    // before a load follows. Writing the same name again replaces the old content.
    void write(const std::string& name, const std::string& text) { std::ofstream(m_folder / name) << text; }
    std::filesystem::path m_folder;
};

TEST_F(SceneSettingsLoadTest, AMisspeltOrMistypedFieldIsRefusedAtLoadNamingFileAndField) {
    struct Case {
        const char* fields;
        const char* message;
    };
    // The expected path runs object, component, field, below the word objects.
    const std::vector<Case> cases = {
        {R"({"totalCoinKeyy": "TotalCoins"})", "objects.Wallet.CoinsManager.totalCoinKeyy: CoinsManager has no field"},
        {R"({"totalCoinKey": 5})", "objects.Wallet.CoinsManager.totalCoinKey: expected a string, got 5"},
    };
    for (const Case& c : cases) {
        // The prefix opens three braces, for the root, objects and Wallet, and the tail closes the
        // same three around the case's fields.
        write("shared.json", std::string(R"({"schemaVersion": 1, "objects": {"Wallet": {"CoinsManager": )") + c.fields +
                                 "}}}");
        auto loaded = SceneSettings::load(m_folder);
        // Stops the test here on success, since the lines below need an error to read.
        ASSERT_FALSE(loaded.ok()) << c.fields;
        EXPECT_THAT(loaded.error().message, HasSubstr("shared.json")) << c.fields;
        EXPECT_THAT(loaded.error().message, HasSubstr(c.message)) << c.fields;
    }
    // A list of the wrong element kind is refused too.
    write("shared.json", R"({"schemaVersion": 1, "objects": {"CarShop": {"Car_Shop": {"colorPrice": [0, "x"]}}}})");
    auto list = SceneSettings::load(m_folder);
    ASSERT_FALSE(list.ok());
    // The 0 is a valid integer, so the message must point at index 1, the string.
    EXPECT_THAT(list.error().message, HasSubstr("objects.CarShop.Car_Shop.colorPrice[1]: expected an integer"));
}

TEST_F(SceneSettingsLoadTest, EveryShippedSettingsFileLoads) {
    auto loaded = SceneSettings::load(std::filesystem::path(DUNESTRIKE_DATA_DIR) / "scenes");
    // The message is only evaluated when the check fails, so error() is not touched after a good
    // load.
    EXPECT_TRUE(loaded.ok()) << loaded.error().message;
}

}  // namespace
}  // namespace scenes
