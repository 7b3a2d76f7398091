#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "platform/core/Reflection.h"

namespace ds::test {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

// What the player does and what code does to the same control; only the player is heard.
TEST_F(UiFixture, CodeChangesFireNothingWhilePlayerChangesDo) {
    struct Control {
        std::function<void()> byCode;
        std::function<void()> byPlayer;
        std::function<std::string()> value;
    };
    struct Row {
        const char* name;
        std::function<Control(UiFixture&, std::vector<std::string>& heard)> make;
        std::string afterCode;
        std::string afterPlayer;
        std::vector<std::string> heard;
    };
    const Row rows[] = {
        {"slider: player values are clamped and rounded, an unchanged value is not news",
         [](UiFixture& f, std::vector<std::string>& heard) {
             auto& s = f.engine.createObject("s").addComponent<Slider>();
             s.maxValue = 10.0f;
             s.wholeNumbers = true;
             s.onValueChanged.addListener([&heard](float v) { heard.push_back(fmt::format("{}", v)); });
             return Control{[&s] { s.setValue(3.2f); },
                            [&s] {
                                s.slideTo(7.4f);
                                s.slideTo(6.8f);  // rounds to 7 again
                                s.slideTo(25.0f);
                            },
                            [&s] { return fmt::format("{}", s.value()); }};
         },
         "3", "10", {"7", "10"}},
        {"input field: the limit cuts both; typing ends the edit even without a change",
         [](UiFixture& f, std::vector<std::string>& heard) {
             auto& i = f.engine.createObject("i").addComponent<InputField>();
             i.characterLimit = 5;
             i.onValueChanged.addListener([&heard](const std::string& t) { heard.push_back("value " + t); });
             i.onEndEdit.addListener([&heard](const std::string& t) { heard.push_back("end " + t); });
             return Control{[&i] { i.setText("Annabelle"); },
                            [&i] {
                                i.typeText("Bobby Tables");
                                i.typeText("Bobby");
                            },
                            [&i] { return i.text(); }};
         },
         "Annab", "Bobby", {"value Bobby", "end Bobby", "end Bobby"}},
        {"toggle",
         [](UiFixture& f, std::vector<std::string>& heard) {
             auto& t = f.engine.createObject("t").addComponent<Toggle>();
             t.onValueChanged.addListener([&heard](bool on) { heard.push_back(on ? "on" : "off"); });
             return Control{[&t] { t.setIsOn(true); }, [&t] { t.press(); },
                            [&t] { return std::string(t.isOn() ? "on" : "off"); }};
         },
         "on", "off", {"off"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> heard;
        const Control control = row.make(*this, heard);
        control.byCode();
        EXPECT_EQ(control.value(), row.afterCode);
        EXPECT_THAT(heard, IsEmpty());
        control.byPlayer();
        EXPECT_EQ(control.value(), row.afterPlayer);
        EXPECT_THAT(heard, ElementsAreArray(row.heard));
    }
}

// However the player (or a script) clicks, an unavailable button stays silent.
TEST_F(UiFixture, UnavailableButtonsIgnoreEveryKindOfClick) {
    struct Row {
        const char* name;
        std::function<void(Button&)> makeUnavailable;
    };
    const Row rows[] = {
        {"not interactable", [](Button& b) { b.interactable = false; }},
        {"component disabled", [](Button& b) { b.setEnabled(false); }},
        {"object inactive", [](Button& b) { b.object().setActive(false); }},
        {"parent inactive", [](Button& b) { b.object().parent()->setActive(false); }},
    };
    SceneObject& root = canvas();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SceneObject& panel = element("panel", root, {640, 360}, {1280, 720});
        panel.getComponent<Image>()->raycastTarget = false;
        Button& b = button("b", panel, {640, 360});
        int clicks = 0;
        b.onClick.addListener([&clicks] { ++clicks; });
        row.makeUnavailable(b);

        b.press();
        ui.queueClick(b);
        frame();
        click({640, 360});
        EXPECT_EQ(clicks, 0);

        engine.destroy(panel);
        frame();
    }
}

// A layout where several things overlap; each row names what a pointer at a point works.
TEST_F(UiFixture, HitTestingPicksTheTopmostControl) {
    // Made first but drawn over the other canvas, by its sorting order.
    SceneObject& popupCanvas = canvas(1);
    button("popup", popupCanvas, {640, 600});
    SceneObject& root = canvas(0);
    button("banner", root, {640, 600});
    button("back", root, {300, 300}, {200, 200});
    Button& front = button("front", root, {350, 300}, {200, 200});
    auto& label = engine.createObject("label", &front.object()).addComponent<Text>();  // fills its button
    label.text = "Go";
    button("side", root, {900, 300});
    button("hidden", root, {900, 300}).object().setActive(false);
    button("covered", root, {100, 100});
    element("glass", root, {640, 360}, {1280, 720}).getComponent<Image>()->raycastTarget = false;
    element("sheet", root, {100, 100}, {50, 50});  // a plain image still blocks what lies below

    const struct {
        Vec2 point;
        const char* expected;  // nullptr: nothing
    } rows[] = {
        {{210, 300}, "back"},   {{300, 300}, "front"},  // later siblings are on top
        {{440, 390}, "front"},  {{460, 300}, nullptr},  // edges count, beyond them nothing
        {{900, 300}, "side"},   {{640, 600}, "popup"},   {{100, 100}, nullptr}, {{40, 60}, "covered"},
        {{5, 700}, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(fmt::format("({}, {})", row.point.x, row.point.y));
        const Selectable* hit = ui.selectableAt(engine, row.point);
        if (row.expected == nullptr) {
            EXPECT_EQ(hit, nullptr) << hit->name();
        } else {
            ASSERT_NE(hit, nullptr);
            EXPECT_EQ(hit->name(), row.expected);
        }
    }
    // The label is what the pointer hits; the click still reaches its button.
    EXPECT_EQ(ui.raycast(engine, {300, 300}), &label);
}

TEST_F(UiFixture, AClickIsAPressAndReleaseOverTheSameButton) {
    SceneObject& root = canvas();
    Button& a = button("a", root, {300, 300});
    Button& b = button("b", root, {900, 300});
    std::vector<std::string> clicks;
    a.onClick.addListener([&] { clicks.push_back("a"); });
    b.onClick.addListener([&] { clicks.push_back("b"); });

    mouseDown({300, 300});
    mouseUp({900, 300});
    EXPECT_THAT(clicks, IsEmpty()) << "released over another button";

    mouseDown({300, 300});
    mouseMove({900, 300});
    mouseMove({310, 290});
    EXPECT_THAT(clicks, IsEmpty()) << "no click before the release";
    mouseUp({310, 290});
    EXPECT_THAT(clicks, ElementsAre("a"));

    // A tap is a click too, and the mouse never hears of it.
    input.queueTouch(3, TouchPhase::Began, {900, 300});
    input.queueTouch(3, TouchPhase::Ended, {900, 300});
    frame();
    EXPECT_FALSE(input.getMouseButton(0));
    frame();
    EXPECT_THAT(clicks, ElementsAre("a", "b"));

    // A finger taken away by the system (a call comes in) clicks nothing.
    input.queueTouch(4, TouchPhase::Began, {900, 300});
    frame();
    input.queueTouch(4, TouchPhase::Canceled, {900, 300});
    frame();
    EXPECT_THAT(clicks, ElementsAre("a", "b"));

    // A script's click waits for the next frame, like a player's.
    ui.queueClick(a);
    EXPECT_THAT(clicks, ElementsAre("a", "b"));
    frame();
    EXPECT_THAT(clicks, ElementsAre("a", "b", "a"));
}

TEST_F(UiFixture, HitsFollowTheLayoutAtAnyWindowSize) {
    SceneObject& root = canvas();
    button("b", root, {300, 300}, {100, 100});
    ui.setScreenSize({2560, 1440});  // twice the reference: everything twice as far out
    EXPECT_EQ(ui.selectableAt(engine, {300, 300}), nullptr);
    ASSERT_NE(ui.selectableAt(engine, {600, 600}), nullptr);
    EXPECT_NE(ui.selectableAt(engine, {690, 690}), nullptr);
    EXPECT_EQ(ui.selectableAt(engine, {710, 600}), nullptr);
}

TEST_F(UiFixture, ASliderFollowsTheDraggingPointer) {
    SceneObject& root = canvas();
    // The track spans x 440..840.
    auto& slider = element("volume", root, {640, 100}, {400, 40}).addComponent<Slider>();
    slider.setValue(0.5f);
    std::vector<float> heard;
    slider.onValueChanged.addListener([&](float v) { heard.push_back(v); });

    mouseDown({540, 100});
    EXPECT_FLOAT_EQ(slider.value(), 0.25f);
    // The drag is the interface's for as long as it is held, wherever the pointer goes.
    EXPECT_TRUE(input.pointerOnInterface());
    mouseMove({740, 400});  // off the track vertically: it still follows
    EXPECT_FLOAT_EQ(slider.value(), 0.75f);
    mouseMove({2000, 100});
    EXPECT_FLOAT_EQ(slider.value(), 1.0f);
    EXPECT_TRUE(input.pointerOnInterface());
    mouseUp({2000, 100});
    EXPECT_FALSE(input.pointerOnInterface());
    mouseMove({440, 100});  // no longer held
    EXPECT_FLOAT_EQ(slider.value(), 1.0f);
    EXPECT_THAT(heard, ElementsAre(0.25f, 0.75f, 1.0f));
    // Held down over nothing of the interface, a drag is the scene's.
    mouseDown({100, 600});
    EXPECT_FALSE(input.pointerOnInterface());
    mouseUp({100, 600});

    // A finger drags it the same way.
    input.queueTouch(1, TouchPhase::Began, {840, 100});
    frame();
    EXPECT_TRUE(input.pointerOnInterface());
    input.queueTouch(1, TouchPhase::Moved, {640, 110});
    frame();
    EXPECT_FLOAT_EQ(slider.value(), 0.5f);

    slider.interactable = false;
    input.queueTouch(1, TouchPhase::Moved, {440, 110});
    frame();
    EXPECT_FLOAT_EQ(slider.value(), 0.5f);
}

TEST_F(UiFixture, TextTypedInTheFrameOfAClickElsewhereStillReachesTheField) {
    SceneObject& root = canvas();
    auto& field = element("name", root, {640, 500}, {300, 60}).addComponent<InputField>();
    Button& save = button("save", root, {640, 200});
    std::string saved;
    save.onClick.addListener([&] { saved = field.text(); });
    click({640, 500});
    input.queueText("Ann");
    frame();
    // The last letter and the press on Save arrive together, as a quick typist's do.
    input.queueText("e");
    mouseDown({640, 200});
    mouseUp({640, 200});
    EXPECT_EQ(saved, "Anne");
    EXPECT_FALSE(field.isFocused());
}

TEST_F(UiFixture, EditingAFieldKeepsTypingAwayFromTheGame) {
    SceneObject& root = canvas();
    auto& field = element("name", root, {640, 500}, {300, 60}).addComponent<InputField>();
    field.characterLimit = 4;
    Button& ok = button("ok", root, {640, 200});
    int okClicks = 0;
    ok.onClick.addListener([&] { ++okClicks; });
    std::vector<std::string> heard;
    field.onValueChanged.addListener([&](const std::string& t) { heard.push_back("value " + t); });
    field.onEndEdit.addListener([&](const std::string& t) { heard.push_back("end " + t); });

    click({640, 500});
    ASSERT_TRUE(field.isFocused());
    EXPECT_EQ(ui.focusedField(), &field);
    EXPECT_TRUE(input.textFocus());

    // Typing "Al " presses keys too; the game sees none of them.
    input.queueKey(Key::A, true);
    input.queueText("Al");
    input.queueKey(Key::Space, true);
    input.queueText(" ");
    frame();
    EXPECT_FALSE(input.getKeyDown(Key::A) || input.getKeyDown(Key::Space));
    input.queueKey(Key::A, false);
    input.queueKey(Key::Space, false);
    input.queueKey(Key::Backspace, true);
    input.queueKey(Key::Backspace, false);
    frame();
    input.queueText("e\nx!");  // no line breaks, and nothing past the limit
    frame();
    EXPECT_EQ(field.text(), "Alex");

    // Return ends the edit; the game does not see that Return either.
    input.queueKey(Key::Return, true);
    frame();
    EXPECT_FALSE(field.isFocused());
    EXPECT_FALSE(input.getKeyDown(Key::Return));
    frame();
    EXPECT_TRUE(input.getKey(Key::Return));
    EXPECT_THAT(heard, ElementsAre("value Al ", "value Al", "value Alex", "end Alex"));

    // A click elsewhere also ends it, and still does what it does.
    heard.clear();
    click({640, 500});
    ASSERT_TRUE(field.isFocused());
    input.queueKey(Key::Backspace, true);
    input.queueKey(Key::Backspace, false);
    frame();
    click({640, 200});
    EXPECT_FALSE(field.isFocused());
    EXPECT_FALSE(input.textFocus());
    EXPECT_EQ(okClicks, 1);
    EXPECT_THAT(heard, ElementsAre("value Ale", "end Ale"));

    // A field hidden while edited drops the focus, so the game gets its keys back.
    ui.focus(field);
    ASSERT_TRUE(input.textFocus());
    field.object().setActive(false);
    frame();
    EXPECT_EQ(ui.focusedField(), nullptr);
    input.queueKey(Key::Z, true);
    frame();
    EXPECT_TRUE(input.getKeyDown(Key::Z));
}

// Scene files and scripts address the controls by these names.
TEST(UiTypesTest, FieldsAndPrimariesByTheirGameNames) {
    const struct {
        const char* type;
        std::vector<const char*> fields;
        const char* primary;
    } rows[] = {
        {"Canvas", {"sortingOrder", "referenceResolution"}, ""},
        {"RectTransform", {"anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta"}, ""},
        {"Text", {"text", "color", "fontSize", "alignment", "raycastTarget"}, "text"},
        {"Image",
         {"sprite", "color", "fillAmount", "fillMethod", "fillOrigin", "imageType", "raycastTarget", "preserveAspect"},
         "fillAmount"},
        {"Button", {"interactable"}, "interactable"},
        {"Slider", {"minValue", "maxValue", "wholeNumbers", "value", "interactable"}, "value"},
        {"InputField", {"text", "characterLimit", "interactable"}, "text"},
        {"Toggle", {"isOn", "interactable"}, "isOn"},
    };
    // Referencing the types links their registration in.
    for (const TypeInfo* linked : {&Canvas::staticType(), &RectTransform::staticType(), &Text::staticType(),
                                   &Image::staticType(), &Button::staticType(), &Slider::staticType(),
                                   &InputField::staticType(), &Toggle::staticType()}) {
        ASSERT_NE(linked, nullptr);
    }
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        const TypeInfo* type = TypeRegistry::find(row.type);
        ASSERT_NE(type, nullptr);
        for (const char* field : row.fields) EXPECT_NE(type->findField(field), nullptr) << field;
        EXPECT_EQ(type->primaryField(), row.primary);
    }
}

TEST_F(UiFixture, ImageFillAmountStaysInRange) {
    auto& image = engine.createObject("bar").addComponent<Image>();
    image.setFillAmount(1.5f);
    EXPECT_EQ(image.fillAmount(), 1.0f);
    image.setFillAmount(-0.5f);
    EXPECT_EQ(image.fillAmount(), 0.0f);
    nlohmann::json tooFull = 2.0;
    ASSERT_TRUE(applySettings(image, nlohmann::json{{"fillAmount", tooFull}}, {}, "test").ok());
    EXPECT_EQ(image.fillAmount(), 1.0f);
}

}  // namespace
}  // namespace ds::test
