/*
 * Builds ad cards and banners out of ordinary scene objects and takes them down again. Showing
 * either one first removes its predecessor, then creates a root canvas with its children and keeps
 * Refs to the parts needed later. A card's close control starts dead and without text;
 * setCloseControl gives it both. Presses only run the caller's callbacks, so the caller must hide
 * the card or banner itself.
 */
#include "platform/widgets/AdCardView.h"

#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/input/InputAction.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonShortcut.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace ds {

namespace {

// Above every canvas of the game: an ad covers the whole screen and takes every press.
constexpr int kPanelSortingOrder = 30000;
// Below the panel, so a full-screen card also covers a banner that is still up.
constexpr int kBannerSortingOrder = 29000;

// Equal anchors pin the object to one point of its parent with `size` as its real size; anchors
// from 0 to 1 with a zero size stretch it over the whole parent.
RectTransform& place(SceneObject& object, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 position, Vec2 size) {
    auto& rect = object.addComponent<RectTransform>();
    rect.anchorMin = anchorMin;
    rect.anchorMax = anchorMax;
    rect.pivot = pivot;
    rect.anchoredPosition = position;
    rect.sizeDelta = size;
    return rect;
}

// Positions count from the parent's centre. The text ignores presses so that they reach the button
// underneath it.
Text& label(SceneObject& parent, const char* name, std::string text, Vec2 position, Vec2 size, int fontSize) {
    SceneObject& object = parent.scene().createObject(name, &parent);
    place(object, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
    auto& made = object.addComponent<Text>();
    made.text = std::move(text);
    made.fontSize = fontSize;
    made.alignment = TextAlignment::MiddleCenter;
    made.raycastTarget = false;
    return made;
}

// Skips an object that is already on its way out, for instance with its scene. The Ref is emptied
// in either case, so the view reports nothing showing straight away.
void destroyLive(Engine& engine, Ref<SceneObject>& ref) {
    if (SceneObject* object = ref.get(); object != nullptr && !object->isDestroying()) engine.destroy(*object);
    ref.reset();
}

}  // namespace

bool AdCardView::showCard(const AdCard& card, std::function<void()> clicked, std::function<void()> closed) {
    hideCard();

    SceneObject& root = m_engine.createObject(kPanelName);
    root.addComponent<Canvas>().sortingOrder = kPanelSortingOrder;
    place(root, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f});
    // An opaque backdrop over the whole screen: presses meant for the game land here.
    root.addComponent<Image>().color = Color{0.02f, 0.02f, 0.03f, 0.96f};

    // The whole card is one button. Its labels are stacked without overlap inside the half height
    // of 210: the title covers 100 to 180, the headline -5 to 65, the body -90 to -30 and the tag
    // -190 to -150.
    SceneObject& face = m_engine.createObject("Card", &root);
    place(face, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, -10.0f}, {760.0f, 420.0f});
    face.addComponent<Image>().color = Color{0.85f, 0.55f, 0.15f, 1.0f};
    face.addComponent<Button>().onClick.addListener(std::move(clicked));
    label(face, "Title", card.title, {0.0f, 140.0f}, {700.0f, 80.0f}, 56);
    label(face, "Headline", card.headline, {0.0f, 30.0f}, {700.0f, 70.0f}, 40);
    label(face, "Body", card.body, {0.0f, -60.0f}, {700.0f, 60.0f}, 26);
    label(face, "Tag", card.tag, {0.0f, -170.0f}, {700.0f, 40.0f}, 20);

    SceneObject& close = m_engine.createObject("CloseButton", &root);
    // Anchor and pivot are both the top right corner, so -24, -24 leaves a margin of 24 on both
    // sides.
    place(close, {1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}, {-24.0f, -24.0f}, {220.0f, 64.0f});
    close.addComponent<Image>().color = Color{0.15f, 0.15f, 0.18f, 1.0f};
    auto& closeButton = close.addComponent<Button>();
    // Stays off until setCloseControl allows closing; the shortcut below depends on the same flag.
    closeButton.interactable = false;
    // Escape and pad B close the card too, once the close control itself works.
    close.addComponent<ButtonShortcut>().action = InputAction::Back;
    closeButton.onClick.addListener(std::move(closed));
    SceneObject& closeText = m_engine.createObject("Label", &close);
    place(closeText, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f});
    auto& closeLabel = closeText.addComponent<Text>();
    closeLabel.fontSize = 24;
    closeLabel.alignment = TextAlignment::MiddleCenter;
    closeLabel.raycastTarget = false;

    m_panel = root;
    m_closeButton = closeButton;
    m_closeLabel = closeLabel;
    return true;
}

void AdCardView::setCloseControl(std::string_view text, bool works) {
    // The text is written only when it differs, so a caller may repeat the same call every frame
    // without touching the label.
    if (Text* closeLabel = m_closeLabel.get(); closeLabel != nullptr && closeLabel->text != text) {
        closeLabel->text = std::string(text);
    }
    if (Button* button = m_closeButton.get()) button->interactable = works;
}

bool AdCardView::cardShowing() const { return m_panel.get() != nullptr; }

// Does not run the `closed` callback; that belongs to a press on the close control.
void AdCardView::hideCard() {
    destroyLive(m_engine, m_panel);
    m_closeButton.reset();
    m_closeLabel.reset();
}

bool AdCardView::showBanner(BannerPosition position, std::string_view text, std::function<void()> clicked) {
    hideBanner();
    SceneObject& root = m_engine.createObject(kBannerName);
    // This root gets no Image, so unlike the card's panel it puts no backdrop over the game.
    root.addComponent<Canvas>().sortingOrder = kBannerSortingOrder;
    place(root, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f});
    SceneObject& strip = m_engine.createObject("Strip", &root);
    const bool bottom = position == BannerPosition::Bottom;
    // Used as both anchor and pivot: at the bottom, 0.5, 0 sets the strip's lower edge on the
    // screen's lower edge, centred. Other positions go to the top.
    const Vec2 anchor{0.5f, bottom ? 0.0f : 1.0f};
    place(strip, anchor, anchor, anchor, {0.0f, 0.0f}, {320.0f, 50.0f});
    strip.addComponent<Image>().color = Color{0.85f, 0.55f, 0.15f, 1.0f};
    strip.addComponent<Button>().onClick.addListener(std::move(clicked));
    label(strip, "Text", std::string(text), {0.0f, 0.0f}, {310.0f, 44.0f}, 18);
    m_banner = root;
    return true;
}

void AdCardView::hideBanner() { destroyLive(m_engine, m_banner); }

SceneObject* AdCardView::panel() const { return m_panel.get(); }
Button* AdCardView::closeButton() const { return m_closeButton.get(); }
SceneObject* AdCardView::banner() const { return m_banner.get(); }

}  // namespace ds
