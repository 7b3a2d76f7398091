/*
 * Plays the career in a headless game by clicking buttons and typing, and reads the outcome back
 * from the preference store and the scene's objects. runCareer gets to the menu, shops, and enters
 * the first level not yet completed; its loop then races, reports and moves on until no level is
 * left, a level fails too often or a step cannot be done. The store decides what comes next, so a
 * run on a store with progress goes on from there. Earnings and spending are tallied separately
 * and compared with the wallet at the end.
 */
#include "app/CareerCommand.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/Arguments.h"
#include "app/CareerRespawn.h"
#include "app/RaceStart.h"
#include "garage/Car_Shop.h"
#include "garage/CoinsManager.h"
#include "garage/Vehicle_Selection.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/CourseTracker.h"
#include "platform/vehicle/RacingLine.h"
#include "race/GameManager.h"
#include "race/Level_Objective_AI.h"
#include "race/Level_Objective_Rewards.h"
#include "save/SavedKeys.h"
#include "scenes/RaceContent.h"
#include "scenes/GameScenes.h"
#include "scenes/TrackInfo.h"
#include "track/CarFinishLine.h"

namespace app {

namespace {

// These two match kExitOk and kExitCheckFailed; savedStatus can still replace either with
// kExitNotSaved.
constexpr int kDone = 0;
constexpr int kCareerFailed = 1;
// Maps and tracks are counted from 0 in this code, so the levels run from map 0 track 0 to map 2
// track 5, 18 in total.
constexpr int kMaps = 3;
constexpr int kTracks = 6;
/// Game seconds a race may take before the career counts it as failed.
constexpr double kRaceLimitSeconds = 900.0;
/// Game seconds a menu step (a scene load, a page) may take.
constexpr double kStepLimitSeconds = 20.0;
constexpr const char* kDriverName = "Career Driver";

/// The key whose value 3 says level `track` of `map` has been completed.
std::string completionKey(int map, int track) {
    // Completion is read from the key that opens what follows. Map 1 track 0 gives "1LEVEL1"; map
    // 1 track 5 is the last of its map and gives "MAP2". The last level of the last map gives
    // "MAP3", although no map 3 is played.
    return track + 1 < kTracks ? fmt::format("{}LEVEL{}", map, track + 1) : fmt::format("MAP{}", map + 1);
}

std::string clock(double seconds) {
    // Rounding to whole tenths before splitting lets a carry reach the minutes: 59.96 s becomes
    // 600 tenths and prints 01:00.0, where rounding the seconds alone could print 00:60.0.
    const int tenths = static_cast<int>(std::lround(seconds * 10.0));
    return fmt::format("{:02}:{:02}.{}", tenths / 600, (tenths / 10) % 60, tenths % 10);
}

std::string ordinal(int n) {
    // The test on n % 100 comes first so that 11, 12, 13 and 112 take "th", while 21 still gives
    // "21st".
    const char* suffix = n % 100 >= 11 && n % 100 <= 13 ? "th" : n % 10 == 1 ? "st" : n % 10 == 2 ? "nd" : n % 10 == 3 ? "rd" : "th";
    return fmt::format("{}{}", n, suffix);
}

// Cars are paid in coins and paints in credits, so a purchase recorded here leaves the other
// amount at 0.
struct Purchase {
    std::string item;  ///< "car 2", "car 2 paint 1"
    int coins = 0;
    int credits = 0;
};

// `completed` says that the complete screen showed, not that the next level opened; runCareer
// checks the latter in the store. `position` stays empty when the level is not a race level or the
// car did not finish.
struct LevelResult {
    int map = 0;
    int track = 0;
    int attempt = 1;
    bool completed = false;
    bool timedOut = false;  ///< no end screen within the race limit
    std::optional<int> position;
    double raceSeconds = 0.0;
    int coins = 0;    ///< paid by the end screen's rows
    int credits = 0;
    int car = 0;
    std::vector<std::string> unlocked;
    std::vector<Purchase> bought;  ///< in the garage before this race
};

/// Plays the game through its controls: presses buttons as a player's clicks, types, waits.
class Player {
public:
    Player(GameRuntime& runtime, bool (*stopRequested)()) : m_runtime(runtime), m_stop(stopRequested) {}

    // A null callback means the run cannot be interrupted.
    bool stopped() const { return m_stop != nullptr && m_stop(); }
    ds::Engine& engine() { return m_runtime.engine(); }
    ds::PrefStore& prefs() { return m_runtime.prefs(); }

    void frame() { m_runtime.runFrame(); }

    /// Clicks the active button named `name` and runs the frame that delivers it; false when the
    /// button is not on screen.
    bool press(std::string_view name) {
        // The button is looked up by name at each click because scene loads and page changes
        // replace what is on screen; a pointer kept from an earlier frame could dangle.
        ds::SceneObject* object = engine().findActiveObject(name);
        ds::Button* button = object != nullptr ? object->getComponent<ds::Button>() : nullptr;
        if (button == nullptr || !button->isActiveAndEnabled()) return false;
        m_runtime.ui().queueClick(*button);
        frame();
        return true;
    }

    /// Clicks the button `name` in the next frame, as `press` does, without running that frame.
    bool tap(std::string_view name) {
        ds::SceneObject* object = engine().findActiveObject(name);
        ds::Button* button = object != nullptr ? object->getComponent<ds::Button>() : nullptr;
        if (button == nullptr || !button->isActiveAndEnabled()) return false;
        // race() calls this inside the condition it gives to until, which runs the next frame
        // itself. Running a frame here would advance the game in the middle of that check.
        m_runtime.ui().queueClick(*button);
        return true;
    }

    /// Runs frames until `done` holds; false on an interrupt or after `seconds` of game time.
    bool until(const std::function<bool()>& done, double seconds) {
        const double start = engine().time().unscaledTime();
        // The condition is tested before the interrupt and the limit, so one that already holds
        // succeeds without running a frame, and success is returned with no frame run after the
        // condition was seen to hold.
        while (!done()) {
            if (stopped() || engine().time().unscaledTime() - start > seconds) return false;
            frame();
        }
        return true;
    }

    bool inScene(std::string_view name) const { return m_runtime.engine().activeScene().name() == name; }

private:
    GameRuntime& m_runtime;
    bool (*m_stop)();
};

// Carries one run's tallies and the steps from menu to end screen. The player, content, options
// and stream are held by reference and must outlive it. Steps that return bool give false when the
// career cannot go on.
struct Career {
    Career(Player& p, const scenes::RaceContent& c, const CareerOptions& o, std::ostream& output)
        : player(p), content(c), options(o), out(output) {}

    Player& player;
    const scenes::RaceContent& content;
    const CareerOptions& options;
    std::ostream& out;
    int coinsEarned = 0, creditsEarned = 0, coinsSpent = 0, creditsSpent = 0;
    int races = 0;
    // Filled in the garage and handed to the result of the next race, which empties it.
    std::vector<Purchase> pendingPurchases;
    std::string failure;  ///< why the career stopped short

    ds::PrefStore& prefs() { return player.prefs(); }

    std::optional<std::pair<int, int>> nextLevel() {
        // Goes through the maps in order and the tracks within each, so the first gap is returned
        // even if later levels are already completed. An empty result means the career is
        // finished.
        for (int m = 0; m < kMaps; ++m) {
            for (int t = 0; t < kTracks; ++t) {
                if (prefs().getInt(completionKey(m, t)) != 3) return std::make_pair(m, t);
            }
        }
        return std::nullopt;
    }

    int coins() { return prefs().getInt(game::SavedKeys::kTotalCoins); }
    int credits() { return prefs().getInt(game::SavedKeys::kTotalCredits); }
    // Car 0 counts as owned without a key of its own; the others need the value 3.
    bool owned(int car) { return car == 0 || prefs().getInt(fmt::format("Car{}", car)) == 3; }

    /// The best car the player owns or can pay for now.
    int bestAffordableCar() {
        int best = 0;
        for (int car = 0; car < static_cast<int>(scenes::CarRoster::kGarageCarCount); ++car) {
            // "Best" means the highest number, not the highest price. With 500 coins, only car 0
            // owned and prices 0, 400, 600, 450, car 1 is taken, car 2 is passed over and the
            // answer is 3.
            if (owned(car) || content.cars().garage[static_cast<std::size_t>(car)].price <= coins()) best = car;
        }
        return best;
    }

    // True when a better car has come within reach, and also when a lower car than the best owned
    // one is selected.
    bool wantsGarage() { return bestAffordableCar() != prefs().getInt(game::SavedKeys::kCarId); }

    /// From the loading scene (or a race's home button) to the menu's main page, past the title
    /// page and, on a fresh store, the name page.
    bool reachMenu() {
        if (!player.until([this] { return player.inScene(scenes::SceneList::kMenuName) &&
                                          player.engine().findActiveObject("TapToStart") != nullptr; },
                          kStepLimitSeconds)) {
            return fail("the menu's title page did not show");
        }
        player.press("TapToStart");
        player.frame();
        // The name page is optional: without an active input field there is nothing to fill in and
        // the menu counts as reached.
        if (ds::SceneObject* field = player.engine().findActiveObject("inputField")) {
            if (auto* input = field->getComponent<ds::InputField>()) input->typeText(kDriverName);
            player.frame();
            player.press("ButtonSaveName");
            player.frame();
        }
        return true;
    }

    bool fail(std::string why) {
        // The first reason is kept, since later failures tend to follow from it. Returning false
        // lets a step end with `return fail(...)`.
        if (failure.empty()) failure = std::move(why);
        return false;
    }

    /// In the garage: browse to the best affordable car, buy it if need be, and with the credits
    /// buy it one paint.
    bool shop() {
        auto* chooser = player.engine().findObjectOfType<game::Vehicle_Selection>();
        if (chooser == nullptr) return fail("the menu has no garage");
        // Each press runs a frame, in which the chooser may be destroyed, so it is held through a
        // Ref that is tested again before each use.
        ds::Ref<game::Vehicle_Selection> chooserRef(chooser);
        const int target = bestAffordableCar();
        // The cap of 12 presses ends the loop when the buttons do not move the selection; the
        // check after it then reports the car that was not reached.
        for (int guard = 0; guard < 12 && chooserRef && chooserRef->ID != target; ++guard) {
            player.press(chooserRef->ID < target ? "NextCar" : "PrevCar");
        }
        if (!chooserRef || chooserRef->ID != target) return fail(fmt::format("the garage did not show car {}", target));
        if (!owned(target)) {
            const int price = content.cars().garage[static_cast<std::size_t>(target)].price;
            const int before = coins();
            player.press("Buy");
            // The press result is not enough, as the game may refuse the sale. The ownership key
            // in the store decides.
            if (!owned(target)) return fail(fmt::format("buying car {} did not take", target));
            pendingPurchases.push_back({fmt::format("car {}", target), before - coins(), 0});
            // The list price is added here, while the purchase record above holds what really left
            // the wallet. If the game charges another amount, the wallet check at the end of the
            // run shows it.
            coinsSpent += price;
            buyPaint(target);
        }
        // Nothing in this method writes the selected car; that is left to the game's own garage
        // code. The key is checked because wantsGarage and the race result both rely on it.
        if (prefs().getInt(game::SavedKeys::kCarId) != target) return fail(fmt::format("car {} is not the selected car", target));
        return true;
    }

    void buyPaint(int car) {
        auto* shop = player.engine().findObjectOfType<game::Car_Shop>();
        if (shop == nullptr) return;
        // The prices are copied because the presses below run frames, after which the shop object
        // may be gone.
        const std::vector<std::int32_t> prices = shop->colorPrice;
        for (std::size_t paint = 1; paint < prices.size(); ++paint) {
            // Takes the first paint that is not owned and can be paid for; paint 0 is not
            // considered. With 20 credits and prices 0, 30, 10, paint 1 is skipped and paint 2 is
            // tried.
            if (prefs().getInt(fmt::format("{}COLOR{}", car, paint)) == 3 || prices[paint] > credits()) continue;
            if (!player.press("Customize")) return;
            const int before = credits();
            player.press(fmt::format("ColorButton{}", paint));
            player.press("buyButton");
            // A paint that was not sold is left out of the records but does not fail the career.
            // The back button is pressed either way, so that the race button can be found
            // afterwards.
            if (prefs().getInt(fmt::format("{}COLOR{}", car, paint)) == 3) {
                pendingPurchases.push_back({fmt::format("car {} paint {}", car, paint), 0, before - credits()});
                creditsSpent += prices[paint];
            }
            player.press("Button_BackClicked");
            return;
        }
    }

    /// From the menu's main page through the map and track panels into the race.
    bool chooseLevel(int map, int track) {
        // The order follows the panels: race button, map, next, track, play. A missing button ends
        // the career with a message naming the panel where it stopped.
        if (!player.press("raceButton")) return fail("the garage shows no race button");
        if (!player.press(fmt::format("Map{}", map))) return fail(fmt::format("the map panel shows no map {}", map));
        player.press("themeNextButton");
        if (!player.press(fmt::format("Track{}", track))) return fail(fmt::format("the track panel shows no track {}", track));
        if (!player.press("playButton")) return fail("the track panel shows no play button");
        return true;
    }

    /// Waits for a freshly loaded race of the selection and starts it as the player would.
    bool enterRace(int map, int track) {
        // Requiring a race that has not started keeps the wait from accepting one already under
        // way, such as the race just left by a restart. The finish line must exist too, because it
        // is read right after.
        if (!player.until([this] {
                auto* manager = player.engine().findObjectOfType<game::GameManager>();
                return manager != nullptr && !manager->isStartGame && manager->finishLine &&
                       player.engine().activeScene().buildIndex() >= scenes::SceneList::kForest;
            }, kStepLimitSeconds)) {
            return fail(fmt::format("map {} track {}: the race did not load", map, track));
        }
        auto* manager = player.engine().findObjectOfType<game::GameManager>();
        // The level is compared with the one asked for, so that a wrong selection in the menu
        // stops the run instead of being reported under the wrong map and track.
        if (manager->finishLine->mapIndex != map || manager->finishLine->levelIndex != track) {
            return fail(fmt::format("map {} track {}: the menu started map {} track {} instead", map, track,
                                    manager->finishLine->mapIndex, manager->finishLine->levelIndex));
        }
        if (ds::Status started = beginRace(runtime(), true); !started.ok()) {
            return fail(fmt::format("map {} track {}: {}", map, track, started.error().message));
        }
        return true;
    }

    // Must be set before enterRace, which goes through runtime(); the constructor leaves it null.
    GameRuntime* runtimePtr = nullptr;
    GameRuntime& runtime() { return *runtimePtr; }

    /// Drives to the end screen and reads it.
    std::optional<LevelResult> race(int map, int track, int attempt) {
        ds::Ref<game::GameManager> manager(player.engine().findObjectOfType<game::GameManager>());
        // A snapshot of the integer keys, compared with the store after the race to find what the
        // race unlocked.
        std::map<std::string, int> before;
        for (const ds::PrefEntry& entry : prefs().entries()) {
            if (const auto* v = std::get_if<std::int32_t>(&entry.value)) before[entry.key] = *v;
        }
        const double start = player.engine().time().time();
        bool completed = false;
        // A car caught where the autopilot cannot race it on (landed beside a raised road, say,
        // where it crawls along the foot of the wall) is put back on the road with the respawn
        // button, as a player would.
        const auto* trackInfo = player.engine().findObjectOfType<scenes::TrackInfo>();
        // Without track information the queries get an empty racing line.
        LineQueries line(trackInfo != nullptr ? trackInfo->racingLine : ds::RacingLine{});
        RespawnWatch respawn(line, start);
        const bool ended = player.until([&] {
            // The manager is fetched again in each check because the scene can be left in
            // mid-race. A null one ends the wait, and the code after it reports that the race was
            // left.
            const game::GameManager* m = manager.get();
            if (m == nullptr) return true;
            if (const ds::SceneObject* car = m->spawnedCar.get()) {
                const double now = player.engine().time().time();
                // The watch is told of a press only when the click was really queued; with the
                // button off screen it is not told that the car was respawned.
                if (respawn.due(car->transform().position(), now) && player.tap("RespawnButton")) respawn.pressed(now);
            }
            if (const ds::SceneObject* s = m->showLevelCompleteGO.get(); s != nullptr && s->activeSelf()) {
                completed = true;
                return true;
            }
            const ds::SceneObject* s = m->showLevelFailedGO.get();
            return s != nullptr && s->activeSelf();
        }, kRaceLimitSeconds);
        // An interrupted race gives no result and enters no tally, so runCareer must not compare
        // the wallet after an interrupt.
        if (player.stopped()) return std::nullopt;
        const game::GameManager* live = manager.get();
        if (live == nullptr) {
            fail(fmt::format("map {} track {}: the race scene was left before its end screen", map, track));
            return std::nullopt;
        }
        LevelResult result;
        result.map = map;
        result.track = track;
        result.attempt = attempt;
        result.completed = ended && completed;
        // The interrupt has been dealt with above, so a wait that did not end here ran into the
        // race limit.
        result.timedOut = !ended;
        result.car = prefs().getInt(game::SavedKeys::kCarId);
        // The game's own finish time is preferred. Without one, as after a timeout, the time since
        // this method began is used.
        result.raceSeconds = live->finishTime > 0.0f ? live->finishTime : player.engine().time().time() - start;
        if (const game::CarFinishLine* finish = live->finishLine.get();
            finish != nullptr && finish->isGameFinished && game::CarFinishLine::isRaceLevel(map, track)) {
            result.position = finish->carPosition;
        }
        // The pay is read from the texts of the paid rows, not from the change in the wallet, so
        // the final wallet check compares two separate sources. `raceRow` chooses which of the two
        // lists the index refers to.
        for (const game::GameManager::PaidRow& row : live->paidRows()) {
            const auto index = static_cast<std::size_t>(row.index);
            if (row.raceRow && index < live->LC_AI_List.size()) {
                if (const auto* r = live->LC_AI_List[index].get()) {
                    result.coins += integerOf(r->coinRewardText);
                    result.credits += integerOf(r->creditRewardText);
                }
            } else if (!row.raceRow && index < live->LC_ObjectivesList.size()) {
                if (const auto* r = live->LC_ObjectivesList[index].get()) {
                    result.coins += integerOf(r->coinRewardText);
                    result.credits += integerOf(r->creditRewardText);
                }
            }
        }
        // A key counts as unlocked when it holds 3 now and was absent or different before.
        // "0LEVEL1" going from 0 to 3 is listed; one that was 3 already is not. A key that starts
        // with MAP but ends in LevelID is left out even at 3.
        for (const ds::PrefEntry& entry : prefs().entries()) {
            const auto* v = std::get_if<std::int32_t>(&entry.value);
            if (v == nullptr || *v != 3 || entry.key.ends_with("LevelID")) continue;
            if (!(entry.key.find("LEVEL") != std::string::npos || entry.key.starts_with("MAP"))) continue;
            const auto was = before.find(entry.key);
            if (was == before.end() || was->second != 3) result.unlocked.push_back(entry.key);
        }
        result.bought = std::move(pendingPurchases);
        // A moved-from vector has unspecified contents; clearing it makes sure these purchases are
        // not reported again with the next race.
        pendingPurchases.clear();
        coinsEarned += result.coins;
        creditsEarned += result.credits;
        ++races;
        return result;
    }

    void report(const LevelResult& r) {
        if (options.json) {
            // Made an array explicitly so that a race without purchases prints [] and not null.
            nlohmann::json bought = nlohmann::json::array();
            for (const Purchase& p : r.bought) bought.push_back({{"item", p.item}, {"coins", p.coins}, {"credits", p.credits}});
            const nlohmann::json line = {
                {"map", r.map},
                {"track", r.track},
                {"attempt", r.attempt},
                {"outcome", r.completed ? "completed" : r.timedOut ? "timeout" : "failed"},
                {"position", r.position ? nlohmann::json(*r.position) : nlohmann::json()},
                {"time_s", std::round(r.raceSeconds * 10.0) / 10.0},
                {"coins", r.coins},
                {"credits", r.credits},
                {"car", r.car},
                {"unlocked", r.unlocked},
                {"bought", bought},
                {"coins_after", coins()},
                {"credits_after", credits()},
            };
            out << line.dump() << '\n';
        } else {
            std::string unlocked;
            for (const std::string& key : r.unlocked) unlocked += (unlocked.empty() ? "" : " ") + key;
            std::string bought;
            for (const Purchase& p : r.bought) {
                bought += fmt::format("{}bought {}", bought.empty() ? "" : ", ", p.item);
                if (p.coins != 0) bought += fmt::format(" -{} coins", p.coins);
                if (p.credits != 0) bought += fmt::format(" -{} credits", p.credits);
            }
            // The outcomes are padded to the nine characters of "completed", and a missing
            // position to the width of "1st", to keep the columns aligned.
            out << fmt::format("map {} track {}  {}  {}  {}  +{} coins +{} credits  car {}{}{}\n", r.map, r.track,
                               r.completed ? "completed" : r.timedOut ? "timeout  " : "failed   ", r.position ? ordinal(*r.position) : "-  ",
                               clock(r.raceSeconds), r.coins, r.credits, r.car,
                               unlocked.empty() ? "" : "  unlocked " + unlocked, bought.empty() ? "" : "  " + bought);
        }
        // Flushed per level, so that a reader on a pipe sees each line when its race ends and not
        // when a buffer fills.
        out.flush();
    }
};

}  // namespace

void addCareerOptions(CLI::App& career, CareerOptions& options) {
    // CLI11 keeps a reference to the flag's variable and writes it during parsing, so `options`
    // must live until then.
    career.add_flag("--json", options.json, "print one JSON object per level and one for the summary");
}

int runCareer(const RuntimeOptions& runtimeOptions, const CareerOptions& options, std::ostream& out,
              std::ostream& err, bool (*stopRequested)()) {
    // Taken before the game is opened, so the wall time includes loading.
    const auto wallStart = std::chrono::steady_clock::now();
    auto game = openHeadlessGame(runtimeOptions, err);
    if (!game) return kExitBadInput;
    GameRuntime& runtime = *game->runtime;
    Player player(runtime, stopRequested);
    Career career(player, game->content(), options, out);
    career.runtimePtr = &runtime;
    ds::PrefStore& store = runtime.prefs();
    const double simulatedStart = runtime.engine().time().unscaledTime();
    // The store may already hold money from earlier play, so the wallet check needs these opening
    // balances.
    const int coinsAtStart = store.getInt(game::SavedKeys::kTotalCoins);
    const int creditsAtStart = store.getInt(game::SavedKeys::kTotalCredits);

    int exitStatus = kDone;
    std::string stoppedAt;
    bool atMenu = false;
    // On a store with nothing left to complete, the menu is not entered: the loop is skipped and
    // the summary shows 0 races.
    if (career.nextLevel()) {
        atMenu = career.reachMenu();
        if (atMenu) atMenu = career.shop();
    }
    std::optional<std::pair<int, int>> level = career.nextLevel();
    if (atMenu && level) atMenu = career.chooseLevel(level->first, level->second) && career.enterRace(level->first, level->second);
    int failuresInARow = 0;
    // At the top of each pass a race of `level` is loaded and started. A branch that goes round
    // again must therefore have succeeded in enterRace, and must have set `level` if the race is
    // of another one.
    while (atMenu && level && !player.stopped()) {
        const auto [map, track] = *level;
        auto result = career.race(map, track, failuresInARow + 1);
        if (!result) break;
        career.report(*result);
        if (options.afterRace) options.afterRace(career.races);
        if (!result->completed) {
            // With a limit of 3, the first two failures restart the race and the third ends the
            // career.
            if (++failuresInARow >= options.maxFailuresInARow) {
                stoppedAt = fmt::format("map {} track {} failed {} times in a row", map, track, failuresInARow);
                break;
            }
            // A race with no end screen is given up from the pause screen.
            if (result->timedOut) player.press("PauseButton");
            if (!player.press("RestartButton") || !career.enterRace(map, track)) break;
            continue;
        }
        const auto next = career.nextLevel();
        // A race ended on its complete screen without opening the next level (a lost race): it
        // counts as a failure, and is tried again from the menu.
        if (next && next->first == map && next->second == track) {
            // Shares its counter with the failed races above, so one failed race and one lost race
            // of the same level make two in a row.
            if (++failuresInARow >= options.maxFailuresInARow) {
                stoppedAt = fmt::format("map {} track {} not passed {} times in a row", map, track, failuresInARow);
                break;
            }
        } else {
            failuresInARow = 0;
        }
        // No level is left: the run goes home and leaves the loop with `level` empty.
        if (!next) {
            player.press("HomeButton");
            level = next;
            break;
        }
        // After map 0 track 2, track 3 can follow through the next button. After track 5, map 1
        // track 0 needs the menu, and so does a lost race, whose next level is the same track.
        const bool sameMapNext = next->first == map && next->second == track + 1;
        if (sameMapNext && !career.wantsGarage()) {
            if (!player.press("NextButton") || !career.enterRace(next->first, next->second)) break;
        } else {
            // The steps depend on each other in this order, and the first to fail skips the rest.
            // The garage is reached only through the menu, which is why a wanted car forces this
            // route even for the next track.
            if (!player.press("HomeButton") || !career.reachMenu() || !career.shop() ||
                !career.chooseLevel(next->first, next->second) || !career.enterRace(next->first, next->second)) {
                break;
            }
        }
        level = next;
    }
    // Done before the store is asked whether changes are unsaved, so that the answer covers the
    // last race.
    store.flush();
    const double simulatedSeconds = runtime.engine().time().unscaledTime() - simulatedStart;
    const double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    if (player.stopped()) {
        // Returns ahead of the self-checks: the unfinished race may have paid coins that were not
        // tallied, and the levels left over are no error.
        err << fmt::format("career: interrupted{} ({:.1f} s wall)\n",
                           store.changesNotSaved() ? "" : "; the progress is saved", wallSeconds);
        return savedStatus(store, kCareerFailed, err);
    }

    // The self-checks: the wallet adds up, and every unlock key is written.
    std::vector<std::string> problems;
    if (!career.failure.empty()) problems.push_back(career.failure);
    if (!stoppedAt.empty()) problems.push_back(stoppedAt);
    // Starting with 100 coins, earning 500 and spending 300 must leave 300; another balance
    // becomes a reported problem.
    const int coinsExpected = coinsAtStart + career.coinsEarned - career.coinsSpent;
    const int creditsExpected = creditsAtStart + career.creditsEarned - career.creditsSpent;
    if (store.getInt(game::SavedKeys::kTotalCoins) != coinsExpected || store.getInt(game::SavedKeys::kTotalCredits) != creditsExpected) {
        problems.push_back(fmt::format("the wallet holds {} coins {} credits, the rows and purchases make {} coins {} credits",
                                       store.getInt(game::SavedKeys::kTotalCoins), store.getInt(game::SavedKeys::kTotalCredits), coinsExpected,
                                       creditsExpected));
    }
    std::vector<std::string> missing;
    // Looked at only when no problem is known yet, since a run that stopped early lacks keys
    // anyway. A loop left without a recorded reason, as when a restart button was not found, shows
    // up here.
    if (problems.empty()) {
        for (int m = 0; m < kMaps; ++m) {
            // Five LEVEL keys and one MAP key per map are the same 18 keys that completionKey
            // gives for the levels.
            for (int l = 1; l <= 5; ++l) {
                if (store.getInt(fmt::format("{}LEVEL{}", m, l)) != 3) missing.push_back(fmt::format("{}LEVEL{}", m, l));
            }
            if (store.getInt(fmt::format("MAP{}", m + 1)) != 3) missing.push_back(fmt::format("MAP{}", m + 1));
        }
        if (!missing.empty()) {
            std::string keys;
            for (const std::string& k : missing) keys += " " + k;
            problems.push_back("unlock keys not written:" + keys);
        }
    }
    int levelsDone = 0;
    for (int m = 0; m < kMaps; ++m) {
        // Counted from the store, so levels completed before this run are included, whereas
        // `races` counts this run alone.
        for (int t = 0; t < kTracks; ++t) levelsDone += store.getInt(completionKey(m, t)) == 3 ? 1 : 0;
    }
    std::vector<int> cars;
    for (int c = 0; c < static_cast<int>(scenes::CarRoster::kGarageCarCount); ++c) {
        if (career.owned(c)) cars.push_back(c);
    }
    if (options.json) {
        out << nlohmann::json{{"summary",
                               {{"levels_completed", levelsDone},
                                {"levels", kMaps * kTracks},
                                {"races", career.races},
                                {"coins_earned", career.coinsEarned},
                                {"credits_earned", career.creditsEarned},
                                {"coins_spent", career.coinsSpent},
                                {"credits_spent", career.creditsSpent},
                                {"coins", store.getInt(game::SavedKeys::kTotalCoins)},
                                {"credits", store.getInt(game::SavedKeys::kTotalCredits)},
                                {"cars_owned", cars},
                                {"simulated_s", std::round(simulatedSeconds * 10.0) / 10.0},
                                {"ok", problems.empty()},
                                {"problems", problems}}}}
                   .dump()
            << '\n';
    } else {
        std::string owned;
        for (int c : cars) owned += fmt::format(" {}", c);
        out << fmt::format("career: {} of {} levels completed in {} races; earned {} coins {} credits, spent {} coins {} "
                           "credits; wallet {} coins {} credits; cars owned{}; simulated {}\n",
                           levelsDone, kMaps * kTracks, career.races, career.coinsEarned, career.creditsEarned,
                           career.coinsSpent, career.creditsSpent, store.getInt(game::SavedKeys::kTotalCoins),
                           store.getInt(game::SavedKeys::kTotalCredits), owned, clock(simulatedSeconds));
        // In text output the problems follow the summary on the same stream; in JSON they are part
        // of the summary object.
        for (const std::string& p : problems) out << "career: " << p << '\n';
    }
    err << fmt::format("career: {:.2f} s wall\n", wallSeconds);
    if (!problems.empty()) exitStatus = kCareerFailed;
    // Progress that did not reach the file outranks the outcome: the player would lose it.
    return savedStatus(store, exitStatus, err);
}

}  // namespace app
