#pragma once

#include <functional>
#include <string_view>

#include "platform/core/Ref.h"
#include "platform/sdk/AdCard.h"

namespace ds {

class Button;
class Engine;
class SceneObject;
class Text;

/// Draws the offline ad service's house ads with the interface's components: a full-screen
/// panel above every canvas of the game (a card to press and a close control in a corner) and
/// a banner strip, in the active scene of the engine it is made for (it must outlive the view).
/// Scripts and tests find them by name.
class AdCardView final : public AdCardDrawer {
public:
    explicit AdCardView(Engine& engine) : m_engine(engine) {}

    /// Names of the panel and banner objects, so scripts and dumps can find them.
    static constexpr const char* kPanelName = "AdHouseCard";
    static constexpr const char* kBannerName = "AdHouseBanner";

    bool showCard(const AdCard& card, std::function<void()> clicked, std::function<void()> closed) override;
    void setCloseControl(std::string_view label, bool works) override;
    bool cardShowing() const override;
    void hideCard() override;
    bool showBanner(BannerPosition position, std::string_view text, std::function<void()> clicked) override;
    void hideBanner() override;

    /// The full-screen panel while a card shows; empty otherwise.
    SceneObject* panel() const;
    /// Its close control (not interactable until closing is allowed).
    Button* closeButton() const;
    SceneObject* banner() const;

private:
    Engine& m_engine;
    Ref<SceneObject> m_panel;
    Ref<Button> m_closeButton;
    Ref<Text> m_closeLabel;
    Ref<SceneObject> m_banner;
};

}  // namespace ds
