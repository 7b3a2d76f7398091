#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/sdk/AdService.h"

namespace ds {

/// A house ad of the offline ad service: the words on its full-screen card.
struct AdCard {
    std::string title;
    std::string headline;
    std::string body;
    std::string tag;  ///< under the body: "Ad", or what a video pays
};

/// How the offline ad service's cards and banner reach the screen. The service decides what
/// shows and when; the interface layer, which the service does not know, builds the card into
/// the active scene (the runtime gives the service its drawer). A card or banner the drawer
/// could not show is reported back as not shown.
class AdCardDrawer {
public:
    virtual ~AdCardDrawer() = default;

    /// Covers the screen with the card. `clicked` runs when the player presses the card,
    /// `closed` when they press its close control while it works. False when nothing could
    /// be shown (no scene).
    virtual bool showCard(const AdCard& card, std::function<void()> clicked, std::function<void()> closed) = 0;
    /// The close control's label, and whether pressing it closes the card yet.
    virtual void setCloseControl(std::string_view label, bool works) = 0;
    /// Whether the card is still on screen (a scene load takes it away).
    virtual bool cardShowing() const = 0;
    virtual void hideCard() = 0;

    virtual bool showBanner(BannerPosition position, std::string_view text, std::function<void()> clicked) = 0;
    virtual void hideBanner() = 0;
};

}  // namespace ds
