/*
 * Drives a Vehicle_Selection through its public methods and checks which car stands in the scene,
 * which controls are active and what is stored. Tests put coins or a chosen car into the store,
 * call build() to assemble the wallet, utility and chooser, then browse or buy. The car on show is
 * found by its "Player" tag, so every car template has to set that tag.
 */
#include <gtest/gtest.h>

#include "../frontend/FrontendFixture.h"
#include "garage/CoinsManager.h"
#include "garage/MainUtility.h"
#include "garage/Vehicle_Selection.h"
#include "platform/core/Scene.h"
#include "platform/ui/Text.h"

namespace game {
namespace {

/// A chooser over three one-object cars with prices 0, 100, 200 and its four controls.
struct ChooserFixture : testing::FrontendFixture {
    void build() {
        for (int i = 0; i < 3; ++i) {
            // The factory runs later, when the chooser makes a car, so it captures i by value; the
            // loop variable is gone by then.
            cars[i] = &engine.templates().add("TestCar" + std::to_string(i), [i](ds::Scene& scene) -> ds::SceneObject& {
                ds::SceneObject& car = scene.createObject("TestCar" + std::to_string(i));
                car.setTag("Player");
                return car;
            });
        }
        ds::SceneObject& walletObject = object("Wallet");
        wallet = &walletObject.addComponent<CoinsManager>();
        wallet->totalCoinKey = "TotalCoins";
        wallet->totalCreditKey = "TotalCredits";
        object("MainUtility").addComponent<MainUtility>();
        chooser = &object("Garage").addComponent<Vehicle_Selection>();
        for (const ds::Template* car : cars) chooser->vehicles.push_back(ds::TemplateRef{car});
        chooser->Values = {0, 100, 200};
        // The list holds pointers to the chooser's fields, so assigning through field fills the
        // chooser itself, with one object() call per field.
        for (auto* field : {&chooser->Lock, &chooser->Buy, &chooser->Customize, &chooser->raceButton, &chooser->Shop,
                            &chooser->mainMenu, &chooser->customizeMenu, &chooser->selectButtons}) {
            *field = object("Control");
        }
        // Both panels start hidden, so a test that finds one active knows the chooser opened it.
        chooser->Shop->setActive(false);
        chooser->customizeMenu->setActive(false);
        chooser->vehiclePriceText = object("Price").addComponent<ds::Text>();
        frame();
    }
    // A missing car makes the caller's name comparison fail instead of dereferencing null.
    std::string shownCar() const {
        const ds::SceneObject* car = engine.findWithTag("Player");
        return car ? car->name() : "";
    }
    const ds::Template* cars[3] = {};
    CoinsManager* wallet = nullptr;
    Vehicle_Selection* chooser = nullptr;
};

TEST_F(ChooserFixture, FreshStoreShowsCarZeroOwnedWithTheDefaults) {
    build();
    EXPECT_EQ(shownCar(), "TestCar0");
    EXPECT_TRUE(chooser->raceButton->activeSelf());
    EXPECT_FALSE(chooser->Lock->activeSelf());
    // MainUtility started first, so its first-run block ran in full.
    EXPECT_EQ(store->getInt("LevelNum"), 1);
    EXPECT_EQ(store->getInt("9Mirror0"), 3);
    EXPECT_FALSE(store->hasKey("10COLOR0"));
    // Showing the default car stores no choice; the key appears once the player browses, as the
    // next test checks after NextCar().
    EXPECT_FALSE(store->hasKey("CarID"));
}

TEST_F(ChooserFixture, BuyingPaysExactlyTheCoinsOrShowsTheShop) {
    const struct {
        const char* name;
        int coins;
        bool bought;
        int coinsAfter;
    } rows[] = {
        {"coins equal to the price", 100, true, 0},
        {"one coin short", 99, false, 99},
        {"plenty", 1000, true, 900},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        store->deleteAll();
        store->setInt("TotalCoins", row.coins);
        engine.loadScene(-1);  // none registered: stay
        build();
        // Moves from car 0 to car 1, whose price of 100 is what the rows' coin counts are measured
        // against.
        chooser->NextCar();
        EXPECT_EQ(store->getInt("CarID"), 1);
        EXPECT_TRUE(chooser->Buy->activeSelf());
        chooser->SelectCar();
        chooser->OpenCustomizeMenu();
        EXPECT_FALSE(chooser->customizeMenu->activeSelf()) << "a locked car cannot be customised";
        chooser->BuyCar();
        // Car1 holds 3 once the car is owned. Comparing with row.bought also checks that a refused
        // purchase does not store it.
        EXPECT_EQ(store->getInt("Car1") == 3, row.bought);
        EXPECT_EQ(store->getInt("TotalCoins"), row.coinsAfter);
        EXPECT_EQ(chooser->Shop->activeSelf(), !row.bought);
        EXPECT_EQ(chooser->raceButton->activeSelf(), row.bought);
        chooser->Shop->setActive(false);
        // Without this the next row's build() would add a second wallet and chooser beside the old
        // ones, and the tag lookup could return the old car. Destruction is deferred, so a frame
        // has to follow.
        for (ds::SceneObject* o : engine.allObjects()) engine.destroy(*o);
        frame();
    }
}

TEST_F(ChooserFixture, EndsOfTheListKeepTheIndexAndRemakeTheCar) {
    store->setInt("CarID", 2);
    build();
    EXPECT_EQ(shownCar(), "TestCar2");
    EXPECT_EQ(chooser->vehiclePriceText->text, "200");
    EXPECT_TRUE(chooser->Lock->activeSelf());
    chooser->NextCar();
    EXPECT_EQ(chooser->ID, 2);
    // The replaced car is only removed when a frame runs, so the count of one is checked after it.
    frame();
    EXPECT_EQ(engine.findObjectsWithTag("Player").size(), 1u);
    // Four steps from index 2 go 1, 0, 0, 0, so the last two press against the start of the list.
    for (int i = 0; i < 4; ++i) chooser->PrevCar();
    EXPECT_EQ(chooser->ID, 0);
    // The default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(store->getInt("CarID", -1), 0);
    EXPECT_EQ(shownCar(), "TestCar0");
}

TEST_F(ChooserFixture, DamagedCarIdFallsBackToTheFirstCar) {
    // Valid indexes are 0 to 2. An index of 7 goes to the first car and is not clamped to the
    // last.
    store->setInt("CarID", 7);
    build();
    EXPECT_EQ(chooser->ID, 0);
    EXPECT_EQ(shownCar(), "TestCar0");
}

}  // namespace
}  // namespace game
