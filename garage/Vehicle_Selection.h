#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"

namespace ds {
class Text;
}

namespace game {

class CoinsManager;

/// The garage's car chooser: shows one car at a time at `point`, keeps its index in `ID` and in
/// "CarID", shows its price, and switches the controls between the locked set (lock, buy) and the
/// owned set (customise, race). Cars are bought with coins; ownership is "Car" + index = 3.
class Vehicle_Selection : public ds::Component {
    DS_COMPONENT(Vehicle_Selection)
public:
    std::vector<ds::TemplateRef> vehicles;  ///< the cars, by car index; each root tagged "Player"
    ds::Ref<ds::SceneObject> point;         ///< where the car shown stands
    std::vector<std::int32_t> Values;       ///< prices in coins, by car index
    ds::Ref<ds::SceneObject> Lock;
    ds::Ref<ds::SceneObject> Shop;  ///< shown when the coins do not cover a car
    ds::Ref<ds::SceneObject> Buy;
    ds::Ref<ds::SceneObject> Customize;
    ds::Ref<ds::SceneObject> raceButton;
    std::int32_t ID = 0;  ///< car index of the car shown
    ds::Ref<ds::Text> vehiclePriceText;
    ds::Ref<ds::SceneObject> Loading;
    std::string levelName = "Day_Scene";
    ds::Ref<CoinsManager> coinManager;  ///< found at start
    ds::Ref<ds::SceneObject> mainMenu;
    ds::Ref<ds::SceneObject> customizeMenu;
    ds::Ref<ds::SceneObject> selectButtons;

    /// The next car (no wrap past the last). "CarID" follows the car shown, owned or not.
    void NextCar();
    /// The previous car (no wrap before car 0).
    void PrevCar();
    /// Writes the car shown to "CarID" when it is owned.
    void SelectCar();
    /// Buys the car shown with coins, or shows `Shop` when they do not cover its price.
    void BuyCar();
    /// Shows `Loading` and loads the "Shop" scene in the background.
    void buyFromShop();
    void OpenCustomizeMenu();
    /// Hides `target` when the car shown is owned.
    void GoToCustomize(ds::SceneObject& target);

    bool carShownOwned() const;

    static void describe(ds::TypeBuilder<Vehicle_Selection>& t);

protected:
    void onStart() override;

private:
    void stepToCar();
    void showCar();
    void applyControlSet(bool owned);
    void showPrice();
    void goToCustomizeByName(std::string target);
};

}  // namespace game
