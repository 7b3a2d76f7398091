/*
 * Steps through the garage's cars, spawns the one at the current index and matches the price and
 * controls to it. Start-up and each step follow much the same path: read the index from the
 * preference store, spawn the car, then set the price label and the controls. Ownership is not
 * cached but read from the store by car index, so a purchase must be written there before anything
 * asks again. `vehicles` and `Values` are parallel lists, and each access checks the bounds of the
 * list it reads.
 */
#include "garage/Vehicle_Selection.h"

#include "save/SavedKeys.h"
#include "garage/CoinsManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Text.h"

namespace game {

namespace {
constexpr std::string_view kShopScene = "Shop";
constexpr std::string_view kCarTag = "Player";

void setShown(const ds::Ref<ds::SceneObject>& object, bool shown) {
    if (ds::SceneObject* o = object.get()) o->setActive(shown);
}
}  // namespace

DS_DEFINE_COMPONENT(Vehicle_Selection, ds::Component)

void Vehicle_Selection::describe(ds::TypeBuilder<Vehicle_Selection>& t) {
    t.field("vehicles", &Vehicle_Selection::vehicles)
        .field("point", &Vehicle_Selection::point)
        .field("Values", &Vehicle_Selection::Values)
        .field("Lock", &Vehicle_Selection::Lock)
        .field("Shop", &Vehicle_Selection::Shop)
        .field("Buy", &Vehicle_Selection::Buy)
        .field("Customize", &Vehicle_Selection::Customize)
        .field("raceButton", &Vehicle_Selection::raceButton)
        .field("ID", &Vehicle_Selection::ID)
        .field("vehiclePriceText", &Vehicle_Selection::vehiclePriceText)
        .field("Loading", &Vehicle_Selection::Loading)
        .field("levelName", &Vehicle_Selection::levelName)
        .field("coinManager", &Vehicle_Selection::coinManager)
        .field("mainMenu", &Vehicle_Selection::mainMenu)
        .field("customizeMenu", &Vehicle_Selection::customizeMenu)
        .field("selectButtons", &Vehicle_Selection::selectButtons)
        .operation("NextCar", &Vehicle_Selection::NextCar)
        .operation("PrevCar", &Vehicle_Selection::PrevCar)
        .operation("SelectCar", &Vehicle_Selection::SelectCar)
        .operation("BuyCar", &Vehicle_Selection::BuyCar)
        .operation("buyFromShop", &Vehicle_Selection::buyFromShop)
        .operation("OpenCustomizeMenu", &Vehicle_Selection::OpenCustomizeMenu)
        .operation("GoToCustomize", &Vehicle_Selection::goToCustomizeByName);
}

bool Vehicle_Selection::carShownOwned() const {
    // A car with no entry in the store reads as 0 and so counts as locked.
    return ds::prefs(engine()).getInt(SavedKeys::car(ID), 0) == SavedKeys::kOwned;
}

void Vehicle_Selection::onStart() {
    coinManager = engine().findObjectOfType<CoinsManager>();
    ds::PrefStore& store = ds::prefs(engine());
    // Until the first-run flag holds the owned value, car 0 is granted free; setting the flag
    // makes later starts skip this.
    if (store.getInt(SavedKeys::kFirstRun, 0) != SavedKeys::kOwned) {
        store.setInt(SavedKeys::car(0), 3);
        store.setInt(SavedKeys::kFirstRun, 3);
    }
    ID = store.getInt(SavedKeys::kCarId, 0);
    // "CarID" is only written with indices of this list; a damaged one falls back to car 0.
    if (ID < 0 || static_cast<std::size_t>(ID) >= vehicles.size()) {
        if (!vehicles.empty()) ds::Log::warning("CarID {} names no car of the garage; showing car 0", ID);
        // The fallback stays in memory: the store keeps the damaged value until a step or a
        // selection writes the index. An empty list also ends up here, and showCar() then spawns
        // nothing.
        ID = 0;
    }
    showCar();
    if (CoinsManager* wallet = coinManager.get()) wallet->UpdateDisplay();
    showPrice();
    applyControlSet(carShownOwned());
}

void Vehicle_Selection::showCar() {
    if (ID < 0 || static_cast<std::size_t>(ID) >= vehicles.size()) return;
    const ds::Template* car = vehicles[static_cast<std::size_t>(ID)].target;
    if (car == nullptr) return;
    // Without a spawn point the car stands at the origin, unrotated.
    const ds::SceneObject* at = point.get();
    engine().instantiate(*car, at ? at->transform().position() : ds::kVec3Zero,
                             at ? at->transform().rotation() : ds::kQuatIdentity);
}

void Vehicle_Selection::showPrice() {
    ds::Text* label = vehiclePriceText.get();
    if (label == nullptr) return;
    // A car without a listed price clears the label, so the previous car's price does not stay on
    // show.
    label->text = ID >= 0 && static_cast<std::size_t>(ID) < Values.size()
                      ? std::to_string(Values[static_cast<std::size_t>(ID)])
                      : std::string();
}

void Vehicle_Selection::applyControlSet(bool owned) {
    setShown(Lock, !owned);
    setShown(Buy, !owned);
    setShown(Customize, owned);
    setShown(raceButton, owned);
}

void Vehicle_Selection::NextCar() {
    // The size is made signed before subtracting: an empty list gives -1 and ID 0 stays put, where
    // an unsigned 0 - 1 would wrap to a huge limit. With 3 cars the last step is from 1 to 2.
    if (ID < static_cast<std::int32_t>(vehicles.size()) - 1) ++ID;
    // The finish ("Mesh_ID") is left as the player chose it, whichever car is shown next.
    stepToCar();
}

void Vehicle_Selection::PrevCar() {
    if (ID > 0) --ID;
    stepToCar();
}

void Vehicle_Selection::stepToCar() {
    // "CarID" follows the car shown, owned or not; the shown car is read back from it.
    ds::PrefStore& store = ds::prefs(engine());
    store.setInt(SavedKeys::kCarId, ID);
    // The old car has to be looked up before the new one is spawned: both carry the same tag, so a
    // later search could pick the wrong one.
    if (ds::SceneObject* shown = engine().findWithTag(kCarTag)) engine().destroy(*shown);
    ID = store.getInt(SavedKeys::kCarId, 0);
    showCar();
    applyControlSet(carShownOwned());
    showPrice();
}

void Vehicle_Selection::SelectCar() {
    if (carShownOwned()) ds::prefs(engine()).setInt(SavedKeys::kCarId, ID);
}

void Vehicle_Selection::BuyCar() {
    CoinsManager* wallet = coinManager.get();
    if (wallet == nullptr || ID < 0 || static_cast<std::size_t>(ID) >= Values.size()) return;
    const std::int32_t price = Values[static_cast<std::size_t>(ID)];
    // Exact coins are enough: 500 against a price of 500 buys the car, while 499 shows `Shop` and
    // leaves the store and the coins untouched.
    if (wallet->GetMoney() < price) {
        setShown(Shop, true);
        return;
    }
    ds::prefs(engine()).setInt(SavedKeys::car(ID), 3);
    wallet->ChangeMoney(-price);
    // Ownership was written just above, so the controls switch without reading it back.
    applyControlSet(true);
    wallet->UpdateDisplay();
}

void Vehicle_Selection::buyFromShop() {
    setShown(Loading, true);
    (void)engine().loadSceneAsync(kShopScene);
}

void Vehicle_Selection::OpenCustomizeMenu() {
    if (!carShownOwned()) return;
    setShown(mainMenu, false);
    setShown(customizeMenu, true);
    setShown(selectButtons, false);
}

void Vehicle_Selection::GoToCustomize(ds::SceneObject& target) {
    if (carShownOwned()) target.setActive(false);
}

void Vehicle_Selection::goToCustomizeByName(std::string target) {
    for (ds::SceneObject* o : engine().allObjects()) {
        // Names need not be unique: the first match that is not being destroyed is used, and the
        // search ends there even when an unowned car leaves it shown.
        if (o->name() == target && !o->isDestroying()) {
            GoToCustomize(*o);
            return;
        }
    }
}

}  // namespace game
