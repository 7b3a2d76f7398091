#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace ds {
class InputField;
class Text;
}  // namespace ds

namespace game {

/// The main menu page: asks for the player's name once, shows the collectables whenever the title
/// page is away, and offers the rating link.
class MenuManager : public ds::Component {
    DS_COMPONENT(MenuManager)
public:
    ds::Ref<ds::SceneObject> titlePage;
    ds::Ref<ds::SceneObject> collectablesGO;
    ds::Ref<ds::SceneObject> createNamePage;
    ds::Ref<ds::Text> userNameText;
    ds::Ref<ds::InputField> inputField;
    /// The game's store page, the one link the rate button opens (a scene setting).
    std::string storePageUrl;

    /// Stores the typed name as it stands (no trimming; empty allowed), flushes, hides the page.
    void ButtonSaveName();
    /// Opens the store page; nothing is recorded.
    void Button_RateGame();

    static void describe(ds::TypeBuilder<MenuManager>& t);

protected:
    void onStart() override;
    void onFrame() override;
};

}  // namespace game
