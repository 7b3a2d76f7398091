/*
 * Fills the menu from the store at start, saves the player's name and keeps the collectables
 * opposite to the title page. The name page opens while its key is 0 or absent; ButtonSaveName
 * sets that key to 1, which keeps the page closed on later starts. The collectables are polled
 * each frame, so a page change needs no call to this class.
 */
#include "frontend/MenuManager.h"

#include "save/SavedKeys.h"
#include "platform/core/Engine.h"
#include "platform/prefs/PrefStore.h"
#include "platform/sdk/UrlOpener.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

namespace game {

DS_DEFINE_COMPONENT(MenuManager, ds::Component)

void MenuManager::describe(ds::TypeBuilder<MenuManager>& t) {
    t.field("titlePage", &MenuManager::titlePage)
        .field("collectablesGO", &MenuManager::collectablesGO)
        .field("createNamePage", &MenuManager::createNamePage)
        .field("userNameText", &MenuManager::userNameText)
        .field("inputField", &MenuManager::inputField)
        .field("storePageUrl", &MenuManager::storePageUrl)
        .operation("ButtonSaveName", &MenuManager::ButtonSaveName)
        .operation("Button_RateGame", &MenuManager::Button_RateGame);
}

void MenuManager::onStart() {
    engine().time().setTargetFrameRate(60);
    ds::PrefStore& store = ds::prefs(engine());
    if (ds::Text* label = userNameText.get()) label->text = store.getString(SavedKeys::kUserName);
    if (ds::SceneObject* page = createNamePage.get()) page->setActive(store.getInt(SavedKeys::kCreateName, 0) == 0);
}

void MenuManager::onFrame() {
    const ds::SceneObject* title = titlePage.get();
    ds::SceneObject* collectables = collectablesGO.get();
    // With either object missing, the other is left as it is.
    if (title == nullptr || collectables == nullptr) return;
    const bool show = !title->activeInHierarchy();
    // Compared first, so setActive is called on a change and not every frame.
    if (collectables->activeSelf() != show) collectables->setActive(show);
}

void MenuManager::ButtonSaveName() {
    ds::PrefStore& store = ds::prefs(engine());
    // Set whatever was typed, so an empty name also ends the question.
    store.setInt(SavedKeys::kCreateName, 1);
    std::string name = inputField ? inputField->text() : std::string();
    if (ds::Text* label = userNameText.get()) {
        label->text = name;
        // Read back from the label, so the stored name is what the label holds; without a label
        // the typed text is stored directly.
        name = label->text;
    }
    store.setString(SavedKeys::kUserName, name);
    store.flush();
    if (ds::SceneObject* page = createNamePage.get()) page->setActive(false);
}

// The result is dropped, so a link that fails to open changes nothing here.
void MenuManager::Button_RateGame() { (void)ds::urlOpener(engine()).openUrl(storePageUrl); }

}  // namespace game
