/*
 * Takes a headless game from its data directory to a race whose countdown is under way. A caller
 * opens the game first; startRace then stores the selection, loads the scene and hands over to
 * beginRace, which clears the pop-ups and can engage the autopilot. Frames are run between those
 * steps because the scene and the button presses take effect as frames pass. Two small readers
 * turn labels into text or whole numbers.
 */
#include "app/RaceStart.h"

#include <charconv>

#include <fmt/format.h>

#include "platform/core/Engine.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/Autopilot.h"
#include "race/GameManager.h"
#include "save/SavedKeys.h"

namespace app {

std::optional<HeadlessGame> openHeadlessGame(const RuntimeOptions& options, std::ostream& err,
                                             std::optional<int> map) {
    auto content = GameRuntime::readContent(options.dataDir, map);
    if (!content.ok()) {
        err << fmt::format("dunestrike: {}\n", content.error().message);
        return std::nullopt;
    }
    // Nobody reads a headless race's pixels: its image effects would run for nothing.
    RuntimeOptions racing = options;
    racing.imageEffects = false;
    // The content is moved into the runtime, so from here on it is reached through
    // HeadlessGame::content().
    auto created = GameRuntime::create(racing, std::move(content).value());
    if (!created.ok()) {
        err << fmt::format("dunestrike: {}\n", created.error().message);
        return std::nullopt;
    }
    return HeadlessGame{std::move(created).value()};
}

ds::Status startRace(GameRuntime& runtime, int map, int track, bool autopilot) {
    ds::Engine& engine = runtime.engine();
    // Stored before the load, so that whatever reads the selection while the scene is built or
    // started finds the new values.
    runtime.prefs().setInt(game::SavedKeys::kSelectedMap, map);
    runtime.prefs().setInt(game::SavedKeys::kSelectedTrack, track);
    engine.loadScene(game::GameManager::sceneOfMap(map));
    // The scene is built at the end of the first frame and starts in the second.
    runtime.runFrame();
    runtime.runFrame();
    return beginRace(runtime, autopilot);
}

ds::Status beginRace(GameRuntime& runtime, bool autopilot) {
    ds::Engine& engine = runtime.engine();
    game::GameManager* manager = engine.findObjectOfType<game::GameManager>();
    if (manager == nullptr) return ds::Error{"the race scene has no race manager (see the log)"};
    // Frames run below and may destroy the manager, so a Ref is kept and the raw pointer is
    // fetched again from it afterwards.
    ds::Ref<game::GameManager> managerRef(manager);

    // A fresh store shows the motion-blur introduction first: confirm it as the player would, with
    // its OK button (which also clears the introduction off the screen).
    if (ds::SceneObject* okObject = engine.findActiveObject("Button_OkClicked")) {
        if (auto* ok = okObject->getComponent<ds::Button>()) ok->press();
        for (int i = 0; i < 30; ++i) runtime.runFrame();
    } else if (const ds::TypeInfo* tutorial = ds::TypeRegistry::find("MotionBlurTuto")) {
        // With no active button to press, the same operation is looked up by name and invoked on
        // each component of that type.
        for (ds::Component* c : engine.findComponents(*tutorial)) {
            if (const ds::OperationInfo* ok = c->type().findOperation("Button_OkClicked")) (void)ok->invoke(*c, {});
        }
        for (int i = 0; i < 30; ++i) runtime.runFrame();
    }
    manager = managerRef.get();
    if (manager == nullptr) return ds::Error{"the race scene was left before the race started"};
    // The objective pop-up's button starts the countdown.
    if (ds::SceneObject* close = engine.findActiveObject("CloseButton")) {
        if (auto* button = close->getComponent<ds::Button>()) button->press();
    } else {
        manager->Button_PopUpClose();
    }
    if (autopilot) {
        // A missing car or autopilot is passed over, and the race still counts as begun.
        if (ds::SceneObject* player = manager->spawnedCar.get()) {
            if (auto* pilot = player->getComponent<ds::Autopilot>()) pilot->setEngaged(true);
        }
    }
    return ds::okStatus();
}

std::string textOf(const ds::Ref<ds::Text>& label) {
    const ds::Text* t = label.get();
    return t != nullptr ? t->text : std::string();
}

int integerOf(const ds::Ref<ds::Text>& label) {
    const std::string text = textOf(label);
    int value = 0;
    // Parsing stops at the first character that is not a digit: "250 pts" gives 250, while "+5",
    // an empty text or a number too large for int gives 0.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    return error == std::errc{} ? value : 0;
}

}  // namespace app
