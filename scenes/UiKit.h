#pragma once

#include <string>

#include "platform/core/Math.h"

namespace ds {
class Button;
class Image;
class InputField;
class Slider;
class SceneObject;
class Scene;
class Text;
}  // namespace ds

namespace scenes {

/// Small builders for the interface of scenes, on the 1280×720 reference canvas. Positions are
/// the element's centre in reference pixels from the bottom-left corner of its parent's rectangle
/// (the whole canvas for the canvas's own children); sizes in reference pixels. Panels, buttons
/// and fields are sliced "panel" and "button" sprites; labels centre their text.
struct UiKit {
    static ds::SceneObject& canvas(ds::Scene& scene, std::string name, int sortingOrder = 0);
    static ds::SceneObject& panel(ds::SceneObject& parent, std::string name, ds::Vec2 centre, ds::Vec2 size,
                                  ds::Color color);
    static ds::Text& label(ds::SceneObject& parent, std::string name, std::string text, ds::Vec2 centre,
                           ds::Vec2 size, int fontSize = 32);
    /// A button with a caption label as its child.
    static ds::Button& button(ds::SceneObject& parent, std::string name, std::string caption, ds::Vec2 centre,
                              ds::Vec2 size = {240.0f, 72.0f});
    /// Makes `button` the screen's back/close control: Escape and pad B press it, but only while
    /// it is shown and interactable (a screen without one ignores them). Returns `button`.
    static ds::Button& backKey(ds::Button& button);
    /// A picture: a sprite by name (empty: a plain rectangle) tinted by `color`.
    static ds::Image& image(ds::SceneObject& parent, std::string name, std::string sprite, ds::Vec2 centre,
                            ds::Vec2 size, ds::Color color = {1.0f, 1.0f, 1.0f, 1.0f});
    /// A 0..1 slider over a track rectangle.
    static ds::Slider& slider(ds::SceneObject& parent, std::string name, ds::Vec2 centre,
                              ds::Vec2 size = {400.0f, 32.0f});
    /// A one-line text field on a light background.
    static ds::InputField& inputField(ds::SceneObject& parent, std::string name, ds::Vec2 centre,
                                      ds::Vec2 size = {480.0f, 64.0f});
};

}  // namespace scenes
