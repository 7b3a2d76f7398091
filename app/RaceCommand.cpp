#include "app/RaceCommand.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <map>
#include <ostream>
#include <vector>

#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "ai/AiCarContrtoller.h"
#include "app/Arguments.h"
#include "app/CareerRespawn.h"
#include "app/RaceStart.h"
#include "garage/CoinsManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/RigidBody.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/Autopilot.h"
#include "race/GameManager.h"
#include "race/LevelFail_Objective.h"
#include "race/Level_Objective_AI.h"
#include "race/Level_Objective_Rewards.h"
#include "save/SavedKeys.h"
#include "scenes/CarTemplates.h"
#include "scenes/TrackInfo.h"
#include "track/CarFinishLine.h"
#include "track/Checking_CAR.h"

namespace app {

namespace {

constexpr int kCompleted = 0;
constexpr int kRaceFailed = 1;
constexpr int kTimeout = 3;

/// What the run saw of one car.
struct CarRecord {
    ds::Ref<ds::SceneObject> object;
    std::string name;
    bool ai = false;
    float distance = 0.0f;   ///< m along the course
    float lineDistance = 0.0f;
    float gridAt = 0.0f;     ///< m along the line where it was first found: its place on the grid
    bool located = false;
    float topSpeed = 0.0f;   ///< km/h
    double finishedAt = -1.0;  ///< s from the start to its finish, -1 while it has not finished
    int overtakes = 0;         ///< cars it went past while both were racing
    std::vector<int> order = {};  ///< per other car: +1 ahead of it, -1 behind, 0 not yet known
    ds::Ref<game::Checking_CAR> flag = {};  ///< a computer car's finish flag, once found
};

/// A computer car's finish flag, looked up once: a search of the car's tree every frame cost
/// more than the rest of the race's watching.
const game::Checking_CAR* flagOf(CarRecord& car) {
    if (!car.flag) {
        const ds::SceneObject* o = car.object.get();
        car.flag = o != nullptr ? o->getComponentInChildren<game::Checking_CAR>(true) : nullptr;
    }
    return car.flag.get();
}

std::map<std::string, bool> unlockedMarks(const ds::PrefStore& store) {
    std::map<std::string, bool> marks;
    for (const ds::PrefEntry& entry : store.entries()) {
        const auto* number = std::get_if<std::int32_t>(&entry.value);
        marks[entry.key] = number != nullptr && *number == 3;
    }
    return marks;
}

void follow(CarRecord& car, LineQueries& queries) {
    const ds::RacingLine& line = queries.line();
    const ds::SceneObject* object = car.object.get();
    if (object == nullptr || line.empty()) return;
    const ds::Vec3 position = object->transform().position();
    const ds::RacingLine::Location here =
        car.located ? queries.nearest(position, car.lineDistance, 60.0f) : queries.nearest(position);
    if (car.located) {
        float step = here.distance - car.lineDistance;
        if (line.closed()) {
            if (step > line.length() * 0.5f) step -= line.length();
            if (step < -line.length() * 0.5f) step += line.length();
        }
        car.distance += step;
    } else {
        car.gridAt = here.distance;
        // A grid that straddles the start of a closed line: the cars behind it stand at its end.
        if (line.closed() && car.gridAt > line.length() * 0.5f) car.gridAt -= line.length();
    }
    car.lineDistance = here.distance;
    car.located = true;
    if (const auto* body = object->getComponent<ds::RigidBody>()) {
        car.topSpeed = std::max(car.topSpeed, glm::length(body->velocity()) * 3.6f);
    }
}

/// Marks finishes and counts the passes between cars still racing. A pass counts once the gap
/// has turned by more than a car's length, so two cars side by side do not count at every swap.
void watch(std::vector<CarRecord>& cars, double seconds, float courseLength) {
    constexpr float kPassMargin = 5.0f;  // m
    for (CarRecord& car : cars) {
        if (car.finishedAt >= 0.0) continue;
        bool finished = false;
        if (car.ai) {
            const game::Checking_CAR* flag = car.object ? flagOf(car) : nullptr;
            finished = flag != nullptr && flag->finished;
        } else {
            finished = courseLength > 0.0f && car.distance >= courseLength;
        }
        if (finished) car.finishedAt = seconds;
    }
    for (std::size_t a = 0; a < cars.size(); ++a) {
        CarRecord& car = cars[a];
        car.order.resize(cars.size(), 0);
        for (std::size_t b = 0; b < cars.size(); ++b) {
            if (a == b || car.finishedAt >= 0.0 || cars[b].finishedAt >= 0.0) continue;
            // From the grid: a car that starts behind and drives past counts a pass.
            const float gap = car.gridAt + car.distance - (cars[b].gridAt + cars[b].distance);
            const int now = gap > kPassMargin ? 1 : gap < -kPassMargin ? -1 : car.order[b];
            if (car.order[b] == -1 && now == 1) ++car.overtakes;
            car.order[b] = now;
        }
    }
}

}  // namespace

void addRaceOptions(CLI::App& race, RaceOptions& options) {
    race.add_option("--map", options.map, "map index 0..2")->required()->check(CLI::Range(0, 2));
    race.add_option("--track", options.track, "track index 0..5")->required()->check(CLI::Range(0, 5));
    race.add_option_function<int>("--car", [&options](const int& car) { options.car = car; }, "car index (writes \"CarID\")")
        ->check(CLI::Range(0, scenes::CarTemplates::kCarCount - 1));
    race.add_option("--driver", options.driver, "autopilot or idle")->check(CLI::IsMember({"autopilot", "idle"}));
    race.add_option("--max-seconds", options.maxSeconds, "game seconds before giving up (timeout)")
        ->check(finiteNumber(0.01, 1e6));
    race.add_flag("--json", options.json, "print one JSON object");
    race.add_flag("--timing", options.timing, "also put the wall time in the report");
    race.add_flag("--no-rivals", options.noRivals, "race without the level's rivals (the car's own pace)");
}

int runRace(const RuntimeOptions& runtimeOptions, const RaceOptions& options, std::ostream& out, std::ostream& err,
            bool (*stopRequested)()) {
    const auto wallStart = std::chrono::steady_clock::now();
    auto game = openHeadlessGame(runtimeOptions, err, options.map);
    if (!game) return kExitBadInput;
    GameRuntime& runtime = *game->runtime;
    ds::Engine& engine = runtime.engine();
    ds::PrefStore& store = runtime.prefs();

    // As the menu leaves them.
    store.setInt(game::SavedKeys::kSelectedMap, options.map);
    store.setInt(game::SavedKeys::kSelectedTrack, options.track);
    if (options.car) store.setInt(game::SavedKeys::kCarId, *options.car);
    const std::map<std::string, bool> marksBefore = unlockedMarks(store);
    engine.loadScene(game::GameManager::sceneOfMap(options.map));

    // The scene is built at the end of the first frame and starts in the second.
    runtime.runFrame();
    runtime.runFrame();
    if (const std::string& refused = runtime.dataRefusal(); !refused.empty()) {
        err << fmt::format("dunestrike: {}\n", refused);
        return kExitBadInput;
    }
    game::GameManager* manager = engine.findObjectOfType<game::GameManager>();
    if (manager == nullptr) {
        err << "dunestrike: the race scene has no race manager (see the log)\n";
        return kExitBadInput;
    }
    ds::Ref<game::GameManager> managerRef(manager);
    const game::CoinsManager* wallet = manager->coinManager.get();
    const std::int32_t coinsBefore = wallet != nullptr ? wallet->totalCoins : 0;
    const std::int32_t creditsBefore = wallet != nullptr ? wallet->totalCredits : 0;
    const scenes::TrackInfo* track = engine.findObjectOfType<scenes::TrackInfo>();
    LineQueries line(track != nullptr ? track->racingLine : ds::RacingLine{});

    // A fresh store shows the motion-blur introduction first: confirm it as the player would. It
    // lets the objective pop-up through a moment later.
    if (ds::SceneObject* ok = engine.findActiveObject("Button_OkClicked")) {
        if (auto* button = ok->getComponent<ds::Button>()) button->press();
    }
    ds::SceneObject* close = engine.findActiveObject("CloseButton");
    for (int frame = 0; close == nullptr && frame < 120; ++frame) {
        runtime.runFrame();
        close = engine.findActiveObject("CloseButton");
    }
    // Close the objective pop-up: its button starts the countdown.
    auto* closeButton = close != nullptr ? close->getComponent<ds::Button>() : nullptr;
    if (closeButton == nullptr) {
        err << "dunestrike: the race scene shows no objective pop-up to close\n";
        return kExitBadInput;
    }
    closeButton->press();

    std::vector<CarRecord> cars;
    if (ds::SceneObject* player = manager->spawnedCar.get()) {
        cars.push_back(CarRecord{player, store.getString(game::SavedKeys::kUserName), false});
        if (options.driver == "autopilot") {
            if (auto* autopilot = player->getComponent<ds::Autopilot>()) autopilot->setEngaged(true);
        }
    }
    for (const ds::Ref<ds::SceneObject>& ai : manager->AICars) {
        ds::SceneObject* o = ai.get();
        if (o == nullptr) continue;
        // Off the course before the countdown ends: no body, no driver, never a finisher.
        if (options.noRivals) {
            if (const auto* driver = o->getComponent<Torvane::AiCarContrtoller>()) {
                if (ds::SceneObject* leader = driver->TargetTransform.get()) leader->setActive(false);
            }
            o->setActive(false);
            continue;
        }
        cars.push_back(CarRecord{ai, o->name(), true});
    }

    const double start = engine.time().time();
    // The player's place as it stood at the player's finish: the finish line's own figure is
    // the one computed last, and rivals crossing later change it.
    nlohmann::json position = nullptr;
    bool positionTaken = false;
    const auto takePosition = [&](const game::GameManager& race) {
        const game::CarFinishLine* finishLine = race.finishLine.get();
        if (positionTaken || finishLine == nullptr || !finishLine->playerHasCrossed()) return;
        positionTaken = true;
        if (finishLine->isGameFinished) position = finishLine->playerPosition();
    };
    std::string outcome = "timeout";
    std::uint64_t frames = 0;
    // The autopilot's car, stranded where it cannot race on (beached on a wall top, fallen beside
    // a raised road), is put back with the respawn button by the career's rule, as a player would.
    RespawnWatch respawn(line, start);
    const bool pressesRespawn = options.driver == "autopilot";
    int respawns = 0;
    while (true) {
        game::GameManager* live = managerRef.get();
        if (live == nullptr) break;
        if (const ds::SceneObject* s = live->showLevelCompleteGO.get(); s != nullptr && s->activeSelf()) {
            outcome = "completed";
            break;
        }
        if (const ds::SceneObject* s = live->showLevelFailedGO.get(); s != nullptr && s->activeSelf()) {
            outcome = "failed";
            break;
        }
        if (engine.time().time() - start >= options.maxSeconds) break;
        if (stopRequested != nullptr && stopRequested()) {
            outcome = "interrupted";
            break;
        }
        watch(cars, engine.time().time() - start, track != nullptr ? track->courseLength() : 0.0f);
        if (const ds::SceneObject* car = live->spawnedCar.get(); pressesRespawn && car != nullptr) {
            const double now = engine.time().time();
            if (respawn.due(car->transform().position(), now)) {
                ds::SceneObject* object = engine.findActiveObject("RespawnButton");
                ds::Button* button = object != nullptr ? object->getComponent<ds::Button>() : nullptr;
                if (button != nullptr && button->isActiveAndEnabled()) {
                    runtime.ui().queueClick(*button);
                    respawn.pressed(now);
                    ++respawns;
                }
            }
        }
        runtime.runFrame();
        ++frames;
        for (CarRecord& car : cars) follow(car, line);
        if (game::GameManager* racing = managerRef.get()) takePosition(*racing);
    }
    game::GameManager* live = managerRef.get();
    if (live == nullptr) {
        err << "dunestrike: the race scene was left before its end screen\n";
        return kExitBadInput;
    }
    store.flush();

    // --- What the player saw ---
    nlohmann::json rows = nlohmann::json::array();
    const auto paid = [live](bool raceRow, std::size_t index) {
        return std::any_of(live->paidRows().begin(), live->paidRows().end(), [&](const game::GameManager::PaidRow& r) {
            return r.raceRow == raceRow && static_cast<std::size_t>(r.index) == index;
        });
    };
    nlohmann::json raceRows = nlohmann::json::array();
    for (std::size_t i = 0; i < live->LC_AI_List.size(); ++i) {
        const game::Level_Objective_AI* row = live->LC_AI_List[i].get();
        if (row == nullptr) continue;
        raceRows.push_back({{"position", textOf(row->position)}, {"name", textOf(row->playerName)},
                            {"time", textOf(row->timerText)}});
        if (outcome == "completed") {
            rows.push_back({{"title", textOf(row->playerName).empty() ? textOf(row->position)
                                                                : textOf(row->position) + " " + textOf(row->playerName)},
                            {"value", textOf(row->timerText)},
                            {"passed", nullptr},
                            {"coins", integerOf(row->coinRewardText)},
                            {"credits", integerOf(row->creditRewardText)},
                            {"paid", paid(true, i)}});
        }
    }
    if (outcome == "completed") {
        for (std::size_t i = 0; i < live->LC_ObjectivesList.size(); ++i) {
            const game::Level_Objective_Rewards* row = live->LC_ObjectivesList[i].get();
            if (row == nullptr) continue;
            rows.push_back({{"title", textOf(row->levelObjectText)},
                            {"value", textOf(row->levelObjectivePlayerValue)},
                            {"passed", nullptr},
                            {"coins", integerOf(row->coinRewardText)},
                            {"credits", integerOf(row->creditRewardText)},
                            {"paid", paid(false, i)}});
        }
    } else if (outcome == "failed" && live->LC_AI_List.empty()) {
        for (const auto& ref : live->LF_ObjectivesList) {
            const game::LevelFail_Objective* row = ref.get();
            if (row == nullptr) continue;
            const ds::Image* mark = row->checkMarkImage.get();
            rows.push_back({{"title", textOf(row->levelFailObjectText)},
                            {"value", textOf(row->levelFailObjectivePlayerValue)},
                            {"passed", mark != nullptr ? nlohmann::json(mark->sprite == live->tickSprite) : nlohmann::json()},
                            {"coins", nullptr},
                            {"credits", nullptr},
                            {"paid", false}});
        }
    }

    const game::CarFinishLine* finish = live->finishLine.get();

    nlohmann::json unlocked = nlohmann::json::array();
    for (const auto& [key, isThree] : unlockedMarks(store)) {
        const auto before = marksBefore.find(key);
        // "LevelID" keys hold a level index, which can happen to be 3: they are no unlock marks.
        if (key.ends_with("LevelID")) continue;
        if (isThree && (before == marksBefore.end() || !before->second)) unlocked.push_back(key);
    }

    nlohmann::json carList = nlohmann::json::array();
    for (const CarRecord& car : cars) {
        bool finished = false;
        if (!car.ai) {
            // Only a car that crossed: a time trial can fail with the car still on the grid.
            finished = finish != nullptr && finish->playerHasCrossed();
        } else if (const ds::SceneObject* o = car.object.get()) {
            const auto* flag = o->getComponentInChildren<game::Checking_CAR>(true);
            finished = flag != nullptr && flag->finished;
        }
        carList.push_back({{"name", car.name}, {"ai", car.ai}, {"finished", finished},
                           {"distance_m", std::round(static_cast<double>(car.distance) * 10.0) / 10.0},
                           {"top_speed_kmh", std::round(static_cast<double>(car.topSpeed) * 10.0) / 10.0},
                           {"finish_s", car.finishedAt < 0.0 ? nlohmann::json() : nlohmann::json(std::round(car.finishedAt * 100.0) / 100.0)},
                           {"overtakes", car.overtakes}});
    }
    const game::CoinsManager* walletAfter = live->coinManager.get();
    const double simSeconds = engine.time().time() - start;
    const double wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

    nlohmann::json report = {
        {"map", options.map},
        {"track", options.track},
        {"car", live->racedCar()},
        {"outcome", outcome},
        {"position", position},
        {"rows", rows},
        {"race_rows", raceRows},
        {"wallet",
         {{"coins_before", coinsBefore},
          {"coins_after", walletAfter != nullptr ? walletAfter->totalCoins : coinsBefore},
          {"credits_before", creditsBefore},
          {"credits_after", walletAfter != nullptr ? walletAfter->totalCredits : creditsBefore}}},
        {"unlocked", unlocked},
        {"course_m", track != nullptr ? std::round(static_cast<double>(track->courseLength()) * 10.0) / 10.0 : 0.0},
        {"cars", carList},
        {"respawns", respawns},
        {"sim_seconds", std::round(simSeconds * 1000.0) / 1000.0},
        {"frames", frames},
    };
    // Wall time differs run to run: the report, the same for the same seed and store, has it
    // only when asked for.
    if (options.timing) report["wall_seconds"] = std::round(wallSeconds * 1000.0) / 1000.0;
    err << fmt::format("race: {:.2f} s wall\n", wallSeconds);
    if (options.json) {
        out << report.dump() << '\n';
    } else {
        out << fmt::format("Map {} track {}: {}{}\n", options.map, options.track, outcome,
                           position.is_null() ? std::string() : fmt::format(", position {}", position.get<int>()));
        for (const auto& row : rows) {
            out << fmt::format("  {:<20} {:<12} {}{}\n", row["title"].get<std::string>(), row["value"].get<std::string>(),
                               row["coins"].is_null() ? std::string()
                                                      : fmt::format("{} coins {} credits", row["coins"].get<int>(),
                                                                    row["credits"].get<int>()),
                               row["passed"].is_null() ? (row["paid"].get<bool>() ? " (paid)" : "")
                                                       : (row["passed"].get<bool>() ? " [tick]" : " [cross]"));
        }
        out << fmt::format("  Wallet: {} -> {} coins, {} -> {} credits\n", coinsBefore,
                           report["wallet"]["coins_after"].get<int>(), creditsBefore,
                           report["wallet"]["credits_after"].get<int>());
        for (const auto& key : unlocked) out << fmt::format("  Unlocked: {}\n", key.get<std::string>());
        out << fmt::format("  {:.1f} s of racing{}\n", simSeconds,
                           options.timing ? fmt::format(" in {:.2f} s", wallSeconds) : std::string());
    }
    // An interrupted race ends with the signal's own status (set by main); 3 is for a timeout only.
    const int status = outcome == "completed" ? kCompleted : outcome == "failed" ? kRaceFailed : kTimeout;
    return savedStatus(store, status, err);
}

}  // namespace app
