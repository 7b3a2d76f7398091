/*
 * Checks how UiEvent runs its listeners: component methods with arguments bound early or given at
 * invoke, targets that are being destroyed, and lists changed by a running listener. Menu writes
 * each handler call into a list of strings, so one comparison covers which handlers ran, in what
 * order and with what arguments.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/ui/UiEvent.h"
#include "tests/FrameStep.h"

namespace ds::test {

/// A game component with the kinds of handlers scenes bind to controls.
class Menu : public Component {
    DS_COMPONENT(Menu)
public:
    std::vector<std::string> calls;
    void Button_Play() { calls.push_back("play"); }
    void Button_OnTrackSelect(int track) { calls.push_back("track " + std::to_string(track)); }
    void OnNameChanged(const std::string& name) { calls.push_back("name " + name); }
};

DS_DEFINE_COMPONENT(Menu, Component)

namespace {

using testing::ElementsAre;

TEST(UiEventTest, BoundHandlersRunWithTheirArguments) {
    Engine engine;
    Menu& menu = engine.createObject("menu").addComponent<Menu>();
    UiEvent<> play, track;
    play.bind(menu, &Menu::Button_Play);
    // The 3 is stored at bind time, which is why an event without parameters can drive a handler
    // that takes one.
    track.bind(Ref<Menu>(menu), &Menu::Button_OnTrackSelect, 3);
    UiEvent<std::string> name;
    name.bind(menu, &Menu::OnNameChanged);

    play.invoke();
    track.invoke();
    name.invoke("Ana");
    EXPECT_THAT(menu.calls, ElementsAre("play", "track 3", "name Ana"));
    EXPECT_EQ(play.listenerCount(), 1u);
}

TEST(UiEventTest, AListenerOfADestroyedComponentIsSkipped) {
    Engine engine;
    Menu& gone = engine.createObject("old menu").addComponent<Menu>();
    Menu& kept = engine.createObject("menu").addComponent<Menu>();
    UiEvent<> click;
    click.bind(gone, &Menu::Button_Play);
    click.bind(kept, &Menu::Button_Play);

    engine.destroy(gone.object());
    click.invoke();  // destruction asked for, not yet done: already skipped
    // Read before the next frame, because that frame frees the component and leaves this reference
    // dangling.
    EXPECT_TRUE(gone.calls.empty());
    engine.runFrame(kFrame);  // now freed: the weak target reads empty
    click.invoke();
    EXPECT_EQ(kept.calls.size(), 2u);
    // The dead target is passed over but its entry stays, so the count is still 2.
    EXPECT_EQ(click.listenerCount(), 2u);
}

TEST(UiEventTest, ListenersMayChangeTheListWhileItRuns) {
    UiEvent<int> event;
    std::vector<std::string> calls;
    event.addListener([&](int v) {
        calls.push_back("first " + std::to_string(v));
        event.addListener([&](int w) { calls.push_back("added " + std::to_string(w)); });
    });
    event.addListener([&](int v) { calls.push_back("second " + std::to_string(v)); });
    event.invoke(1);
    EXPECT_THAT(calls, ElementsAre("first 1", "second 1"));  // the one added waits

    calls.clear();
    event.removeAllListeners();
    // Clearing takes effect within the running invoke, unlike adding: the second listener is
    // dropped before it is reached. The lambda also removes itself while it executes, so the event
    // has to keep it alive until it returns.
    event.addListener([&](int) {
        calls.push_back("clears");
        event.removeAllListeners();
    });
    event.addListener([&](int) { calls.push_back("removed before its turn"); });
    event.invoke(2);
    EXPECT_THAT(calls, ElementsAre("clears"));
    EXPECT_EQ(event.listenerCount(), 0u);
    event.invoke(3);
    EXPECT_THAT(calls, ElementsAre("clears"));
}

}  // namespace
}  // namespace ds::test
